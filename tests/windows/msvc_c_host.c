/* A host of the C interface built as an MSVC-style toolchain builds one:
 * clang for the x86_64-pc-windows-msvc target, linked by lld-link against
 * the shipped ostra_feature_manager_c.lib. The build machine has neither
 * Microsoft's C runtime nor the Windows SDK, so the host uses neither: it
 * starts at its own entry point, declares the three KERNEL32 functions it
 * calls, and sees nothing of this project but the public C header.
 *
 * It loads the configuration by a relative UTF-8 name holding non-ASCII
 * letters, from the folder it runs in, prints what it found and exits with
 * the number of checks that failed. */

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
  ExitProcess(failures);
}
