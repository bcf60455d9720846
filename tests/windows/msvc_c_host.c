/* A host of the C interface built as an MSVC-style toolchain builds one:
 * clang for the x86_64-pc-windows-msvc target, linked by lld-link against
 * the shipped ostra_feature_manager_c.lib. The build machine has neither
 * Microsoft's C runtime nor the Windows SDK, so the host uses neither: it
 * starts at its own entry point, declares the three KERNEL32 functions it
 * calls, and sees nothing of this project but the public C header.
 *
 * It loads the configuration by a relative UTF-8 name holding non-ASCII
 * letters, from the folder it runs in, through the process-wide functions
 * and through a handle, prints what it found and exits with the number of
 * checks that failed. */

#include "ostra/feature_manager_c.h"

typedef void* ostra_test_handle;
__declspec(dllimport) ostra_test_handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(ostra_test_handle file, const void* data,
                                              unsigned long size, unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)

static unsigned int failures = 0;

static void put(const char* text) {
  unsigned long size = 0;
  unsigned long written = 0;
  while (text[size] != '\0') ++size;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, size, &written, 0);
}

static void check(int ok, const char* what) {
  put(ok ? "ok: " : "FAILED: ");
  put(what);
  put("\n");
  if (!ok) ++failures;
}

static void count_property(void* context, const char* name, const char* value) {
  (void)name;
  (void)value;
  ++*(int*)context;
}

/* Whether the NUL-terminated `a` and `b` hold the same text, and whether
 * the `size` bytes at `a` are the text `b` (there is no C runtime here). */
static int same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

static int same_bytes(const char* a, size_t size, const char* b) {
  size_t i = 0;
  for (; i < size; ++i) {
    if (b[i] == '\0' || a[i] != b[i]) return 0;
  }
  return b[size] == '\0';
}

static int starts_with(const char* text, const char* prefix) {
  while (*prefix != '\0' && *text == *prefix) ++text, ++prefix;
  return *prefix == '\0';
}

/* The version as the header spells it, "MAJOR.MINOR.PATCH", from the
 * library's number: the two must describe the same release. */
static int version_matches_number(const char* version, unsigned long number) {
  unsigned long parts[3] = {0, 0, 0};
  int part = 0;
  for (; *version != '\0'; ++version) {
    if (*version == '.') {
      if (++part > 2) return 0;
    } else if (*version >= '0' && *version <= '9') {
      parts[part] = parts[part] * 10 + (unsigned long)(*version - '0');
    } else {
      return 0;
    }
  }
  return part == 2 && number == parts[0] * 1000000UL + parts[1] * 1000UL + parts[2];
}

/* The handle, _ex, explain and version functions, called as a host of this
 * toolchain calls them. */
static void check_newer_functions(const char* config) {
  static const char rejected[] = "<Features>\n<Feature name='Tools'>";
  ostra_manager* manager = 0;
  ostra_manager* refused = (ostra_manager*)&manager;
  ostra_error error;
  ostra_explanation why;
  error.code = 7;
  error.line = 7;
  error.message[0] = 'x';
  error.message[1] = '\0';
  check(ostra_manager_open_file(config, "win64", "de_DE", "pro", 0, &manager, &error) == OSTRA_OK &&
            manager != 0 && error.code == OSTRA_OK && error.line == 0 && error.message[0] == '\0',
        "a handle opens by the UTF-8 name and reports success");
  check(ostra_manager_is_feature_enabled(manager, "Reports") == 1,
        "the handle's Reports is on in de_DE");
  check(ostra_manager_set_feature_enabled(manager, "Tools", 0) == OSTRA_OK &&
            ostra_manager_is_feature_enabled(manager, "Tools/Ruler") == 0,
        "switching Tools off in the handle turns Tools/Ruler off");
  check(ostra_manager_explain_feature(manager, "Tools/Ruler", &why) == OSTRA_OK &&
            why.enabled == 0 && why.reason == OSTRA_REASON_ANCESTOR_DISABLED &&
            same_bytes(why.decided_by, why.decided_by_size, "Tools"),
        "the handle explains Tools/Ruler by its disabled ancestor Tools");
  ostra_manager_close(manager);

  check(ostra_manager_open_memory(rejected, sizeof rejected - 1, 0, 0, 0, 0, &refused, &error) ==
                OSTRA_ERR_PARAM &&
            refused == 0 && error.code == OSTRA_ERR_PARAM && error.line == 2 &&
            same_text(error.message, "unexpected end of data"),
        "a rejected document gives no handle, with the reader's line and message");
  check(ostra_init_from_memory_ex(rejected, sizeof rejected - 1, 0, 0, 0, 0, &error) ==
                OSTRA_ERR_PARAM &&
            error.code == OSTRA_ERR_PARAM && error.line == 2 &&
            same_text(error.message, "unexpected end of data"),
        "ostra_init_from_memory_ex reports the same");
  check(ostra_init_from_file_ex(config, "win64", "en_US", "pro", 0, 0) == OSTRA_OK,
        "ostra_init_from_file_ex loads with a NULL error pointer");
  check(ostra_explain_feature("Reports", &why) == OSTRA_OK && why.enabled == 0 &&
            why.reason == OSTRA_REASON_OWN_STATE &&
            same_bytes(why.decided_by, why.decided_by_size, "Reports"),
        "the process-wide manager explains Reports by its own state");
  ostra_deinit();

  check(ostra_version_number() == OSTRA_FEATURE_MANAGER_VERSION_NUMBER &&
            version_matches_number(ostra_version(), ostra_version_number()),
        "the version number is the header's and the version string's");
  check(starts_with(ostra_build_id(), ostra_version()), "the build id begins with the version");
}

static int32_t count_feature(void* context, const char* path, size_t path_size, int32_t enabled) {
  (void)path;
  (void)path_size;
  (void)enabled;
  ++*(int*)context;
  return 0;
}

/* The functions of release 1.2: fixed-width fields the same under this
 * toolchain as under MinGW, which built the library. */
static void check_release_1_2(const char* config) {
  static const char lenient[] = "<Features><Feature name='A' name='B'/></Features>";
  static const char nul_path[] = "Tools\0Ruler";
  ostra_manager* manager = 0;
  ostra_manager* refused = (ostra_manager*)&manager;
  ostra_load_error error;
  ostra_decision why;
  char value[4];
  size_t value_size = 0;
  size_t count = 0;
  int features = 0;
  check(sizeof(ostra_load_error) == 552 && sizeof(ostra_decision) == 24,
        "the 1.2 structs have the one layout of every platform");
  error.struct_size = sizeof error;
  check(ostra_manager_exists() == 0, "no process-wide manager exists");
  check(ostra_manager_open_file_ex(config, "win64", "en_US", "pro", 0, 0, &manager, &error) ==
                OSTRA_OK &&
            error.code == OSTRA_OK,
        "ostra_manager_open_file_ex opens by the UTF-8 name");
  check(ostra_manager_is_feature_enabled_n(manager, nul_path, sizeof nul_path - 1) == 0 &&
            ostra_manager_is_feature_enabled_n(manager, nul_path, 5) == 1,
        "the _n query reads the bytes it is given");
  check(ostra_manager_set_feature_enabled_n(manager, "Tools", 5, 0) == OSTRA_OK,
        "ostra_manager_set_feature_enabled_n");
  why.struct_size = sizeof why;
  check(ostra_manager_explain_feature_n(manager, "Tools/Ruler", 11, &why) == OSTRA_OK &&
            why.enabled == 0 && why.reason == OSTRA_REASON_ANCESTOR_DISABLED &&
            why.decided_by_size == 5 &&
            same_text(ostra_reason_name(why.reason), "OSTRA_REASON_ANCESTOR_DISABLED"),
        "ostra_manager_explain_feature_n and ostra_reason_name");
  check(ostra_manager_set_feature_enabled_n(manager, "Tools", 5, 1) == OSTRA_OK &&
            ostra_manager_get_feature_properties_n(manager, "Tools", 5, count_property, &features,
                                                   &count) == OSTRA_OK &&
            count == 2,
        "ostra_manager_get_feature_properties_n");
  check(ostra_manager_get_feature_property(manager, "Tools/Ruler", 11, "origin", 6, value,
                                           sizeof value, &value_size) == OSTRA_OK &&
            value_size == 8 && same_text(value, "top"),
        "one property, cut to the buffer, with its full length");
  features = 0;
  check(ostra_manager_visit_features(manager, count_feature, &features, &count) == OSTRA_OK &&
            count == 3 && features == 3,
        "a visit of the three paths");
  ostra_manager_close(manager);
  check(ostra_manager_is_feature_enabled_n(manager, "Tools", 5) == 0,
        "a closed handle answers as a NULL one");
  ostra_manager_close(manager);

  check(ostra_manager_open_memory_ex(lenient, sizeof lenient - 1, 0, 0, 0, 0, OSTRA_OPEN_STRICT,
                                     &refused, &error) == OSTRA_ERR_PARAM &&
            refused == 0 && error.line == 1 && error.column == 29 &&
            starts_with(error.message, "repeated-attribute"),
        "strict loading refuses a repeated attribute, at its line and column");
  check(ostra_manager_open_file_ex("nicht-da.xml", 0, 0, 0, 0, 0, &refused, &error) ==
                OSTRA_ERR_PARAM &&
            starts_with(error.message, "cannot open file 'nicht-da.xml': no such file (") &&
            error.system_code == 2,
        "a missing file named, with the system's text and ERROR_FILE_NOT_FOUND");
  check(starts_with(ostra_result_text(OSTRA_NOT_FOUND), "not found"), "ostra_result_text");
}

void mainCRTStartup(void) {
  /* "konfiguration-é-д.xml" */
  static const char config[] = "konfiguration-\xc3\xa9-\xd0\xb4.xml";
  int properties = 0;
  size_t count = 0;
  check(ostra_init_from_file(config, "win64", "en_US", "pro", 0) == OSTRA_OK,
        "the configuration loads by its UTF-8 name");
  check(ostra_is_feature_enabled("Tools/Ruler") == 1, "Tools/Ruler is enabled");
  check(ostra_is_feature_enabled("Reports") == 0, "Reports is disabled outside de_DE");
  check(ostra_get_feature_properties("Tools", count_property, &properties, &count) == OSTRA_OK &&
            count == 2 && properties == 2,
        "Tools has its two properties");
  ostra_deinit();
  check(ostra_init_from_file("nicht-da-\xc3\xa9.xml", 0, 0, 0, 0) == OSTRA_ERR_PARAM,
        "a missing file is rejected");
  check_newer_functions(config);
  check_release_1_2(config);
  ExitProcess(failures);
}
