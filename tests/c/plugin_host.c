/* A plugin host: it loads the C library at run time, queries it from a
 * worker thread, and unloads it again, over and over, as a host does that
 * loads plugins on demand. Run under a memory checker it shows that each
 * cycle leaves nothing behind. With --plugin it loads a plugin built on the
 * C++ library instead (tests/boundary/plugin.cc), which brings that library
 * in and takes it out again with itself.
 *
 *   plugin_host [--plugin] LIBRARY_PATH [CYCLES]
 *
 * Exits with 0 when every cycle loaded, answered and unloaded, the library
 * leaving the process each time: a library that stays loaded cannot be
 * replaced by a newer one while the host runs. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#include <pthread.h>
#endif

typedef int (*is_enabled_fn)(const char*);
typedef void (*deinit_fn)(void);
typedef int (*open_memory_fn)(const char*, size_t, const char*, const char*, const char*, int,
                              void**, void*);
typedef int (*handle_query_fn)(const void*, const char*);
typedef void (*close_fn)(void*);
typedef int (*plugin_queries_fn)(void);
typedef const char* (*plugin_library_fn)(void);

struct library {
  is_enabled_fn is_enabled;
  deinit_fn deinit;
  open_memory_fn open_memory;
  handle_query_fn handle_is_enabled;
  close_fn close;
  plugin_queries_fn plugin_queries; /* set for a plugin of the C++ library */
  plugin_library_fn plugin_library; /* the name of the library it brings in */
  int answers;                      /* what the worker saw: 1 for each right answer */
};

static const char document[] =
    "<Features><Feature name='Tools' enabled='1'/><Feature name='Grid' enabled='0'/></Features>";

/* The worker's queries: the process-wide manager (built by the first
 * query), a handle, and a rejected document, whose exception passes through
 * the library's own runtime. */
static void query(struct library* lib) {
  void* manager = NULL;
  if (lib->plugin_queries != NULL) {
    lib->answers = lib->plugin_queries();
    return;
  }
  lib->answers = 0;
  if (lib->is_enabled("Nothing/Stored") == 0) ++lib->answers;
  if (lib->open_memory(document, sizeof document - 1, "", "", "", 0, &manager, NULL) == 0) {
    if (lib->handle_is_enabled(manager, "Tools") == 1) ++lib->answers;
    if (lib->handle_is_enabled(manager, "Grid") == 0) ++lib->answers;
    lib->close(manager);
  }
  if (lib->open_memory("<Features>", 10, "", "", "", 0, &manager, NULL) != 0) ++lib->answers;
}

#ifdef _WIN32
static DWORD WINAPI worker(LPVOID context) {
  query((struct library*)context);
  return 0;
}
#else
static void* worker(void* context) {
  query((struct library*)context);
  return NULL;
}
#endif

#ifdef _WIN32
typedef HMODULE module;
static module load(const char* path) { return LoadLibraryA(path); }
static void* find(module handle, const char* name) { return (void*)GetProcAddress(handle, name); }
static int unload(module handle) { return FreeLibrary(handle) ? 0 : 1; }
static int still_loaded(const char* name) { return GetModuleHandleA(name) != NULL; }
static int run_worker(struct library* lib) {
  HANDLE thread = CreateThread(NULL, 0, worker, lib, 0, NULL);
  if (thread == NULL) return 1;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return 0;
}
#else
typedef void* module;
static module load(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* find(module handle, const char* name) { return dlsym(handle, name); }
static int unload(module handle) { return dlclose(handle); }
static int still_loaded(const char* name) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
  if (handle == NULL) return 0;
  dlclose(handle);
  return 1;
}
static int run_worker(struct library* lib) {
  pthread_t thread;
  if (pthread_create(&thread, NULL, worker, lib) != 0) return 1;
  return pthread_join(thread, NULL);
}
#endif

/* Converts a symbol's address to a function pointer, which C allows only
 * through an object of the same size. */
#define FIND(handle, name, out)                \
  do {                                         \
    void* address = find(handle, name);        \
    if (address == NULL) return 0;             \
    memcpy(&(out), &address, sizeof(address)); \
  } while (0)

static int bind_plugin(module handle, struct library* lib) {
  FIND(handle, "ostra_plugin_queries", lib->plugin_queries);
  FIND(handle, "ostra_plugin_deinit", lib->deinit);
  FIND(handle, "ostra_plugin_library", lib->plugin_library);
  return 1;
}

static int bind_functions(module handle, struct library* lib) {
  lib->plugin_queries = NULL;
  FIND(handle, "ostra_is_feature_enabled", lib->is_enabled);
  FIND(handle, "ostra_deinit", lib->deinit);
  FIND(handle, "ostra_manager_open_memory", lib->open_memory);
  FIND(handle, "ostra_manager_is_feature_enabled", lib->handle_is_enabled);
  FIND(handle, "ostra_manager_close", lib->close);
  return 1;
}

int main(int argc, char** argv) {
  const int plugin = argc > 1 && strcmp(argv[1], "--plugin") == 0;
  int cycles;
  int cycle;
  argc -= plugin;
  argv += plugin;
  if (argc < 2) {
    fprintf(stderr, "usage: plugin_host [--plugin] LIBRARY_PATH [CYCLES]\n");
    return 2;
  }
  cycles = argc > 2 ? atoi(argv[2]) : 20;
  for (cycle = 0; cycle < cycles; ++cycle) {
    struct library lib;
    char library[256];
    module handle = load(argv[1]);
    if (handle == NULL) {
      fprintf(stderr, "cycle %d: cannot load %s\n", cycle, argv[1]);
      return 1;
    }
    if (!(plugin ? bind_plugin(handle, &lib) : bind_functions(handle, &lib))) {
      fprintf(stderr, "cycle %d: a function is missing\n", cycle);
      return 1;
    }
    if (run_worker(&lib) != 0 || lib.answers != 4) {
      fprintf(stderr, "cycle %d: the worker saw %d of 4 right answers\n", cycle, lib.answers);
      return 1;
    }
    /* The library to see gone: the one loaded, or the one the plugin
     * brought in. */
    snprintf(library, sizeof library, "%s", plugin ? lib.plugin_library() : argv[1]);
    if (!still_loaded(library)) {
      fprintf(stderr, "cycle %d: %s is not among the loaded libraries\n", cycle, library);
      return 1;
    }
    lib.deinit();
    if (unload(handle) != 0) {
      fprintf(stderr, "cycle %d: cannot unload\n", cycle);
      return 1;
    }
    if (still_loaded(library)) {
      fprintf(stderr, "cycle %d: %s stays loaded\n", cycle, library);
      return 1;
    }
  }
  printf("%d cycles\n", cycles);
  return 0;
}
