def run(manager):
    return manager.is_enabled("Search")
