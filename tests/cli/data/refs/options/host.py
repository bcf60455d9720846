from app_paths import APP_SYNC


def run(manager):
    # A binding's properties() takes a path, but only --function says so.
    manager.properties("Serch")
    return manager.is_enabled(APP_SYNC)
