"""A Python host: is_enabled("InADocstring") is no call."""
import feature_paths


def run(manager, name):
    # manager.is_enabled("InAComment")
    on = manager.is_enabled("Reports")
    on += manager.is_enabled('Reprots')
    on += manager.is_enabled(f"{name}")
    on += manager.is_enabled(feature_paths.CLOUD)
    return on
