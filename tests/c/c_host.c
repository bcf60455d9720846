/* A host of the C interface, written in C89 and built as a product's would
 * be: it sees only ostra/feature_manager_c.h and links only the C library.
 * It drives every function and exits with the number of checks that failed.
 *
 *   c_host CONFIG_PATH
 *
 * CONFIG_PATH names host_features.xml. The host also copies it to files
 * whose names hold non-ASCII characters and a space, in the current
 * directory, and loads those by their UTF-8 names. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ostra/feature_manager_c.h"

#ifdef _WIN32
#include <wchar.h>
#endif

/* Shared by all the checks and returned by `main` as the exit status. */
static int failures = 0;

/* A failed check is reported and counted but does not stop the run, so later checks still execute.
   Code that cannot go on after a failure, such as a file that did not open, has to test for it
   separately. */
static void check(int ok, const char* what) {
  if (!ok) {
    ++failures;
    fprintf(stderr, "FAILED: %s\n", what);
  }
}

/* Every property a visit saw, as "name=value;" in order. */
struct property_text {
  /* Must hold a NUL-terminated string before the first visit, because the visitor appends to it.
     Callers set `text[0]` to NUL or go through `properties_of`, which does so. */
  char text[512];
};

static void collect_property(void* context, const char* name, const char* value) {
  struct property_text* seen = (struct property_text*)context;
  /* The 3 stands for '=', ';' and the final NUL: adding grid=5 to "unit=mm;" needs 8 + 4 + 1 + 3 =
     16 bytes. A pair that does not fit is dropped whole, and the comparison with the expected text
     then fails. */
  if (strlen(seen->text) + strlen(name) + strlen(value) + 3 > sizeof seen->text) return;
  strcat(seen->text, name);
  strcat(seen->text, "=");
  strcat(seen->text, value);
  strcat(seen->text, ";");
}

/* The properties of `path` as "name=value;" text, and how many there were. */
static int properties_of(const char* path, struct property_text* seen, size_t* count) {
  /* Clears what an earlier visit left, and sets the count to a value no call here should return,
     so a count that was never written is noticed. */
  seen->text[0] = '\0';
  *count = 99;
  return ostra_get_feature_properties(path, collect_property, seen, count);
}

/* The whole file at `path`, in a buffer the caller frees; NULL on failure. */
static char* read_file(const char* path, size_t* size) {
  /* Binary mode keeps the byte count equal to what `ftell` reports. In text mode on Windows, line
     ends would shrink while reading and the length test below would fail. */
  FILE* file = fopen(path, "rb");
  char* text = NULL;
  long length = 0;
  if (file == NULL) return NULL;
  /* Finds the length by seeking to the end, then returns to the start to read. If a step fails,
     `text` stays NULL, and `*size` then carries no meaning, so test the pointer first. */
  if (fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) >= 0 &&
      fseek(file, 0, SEEK_SET) == 0) {
    /* The extra byte keeps the request above zero for an empty file, where `malloc(0)` may return
       NULL and look like a failure. No terminator is written, so the text must travel together
       with its size. */
    text = (char*)malloc((size_t)length + 1);
    if (text != NULL && fread(text, 1, (size_t)length, file) != (size_t)length) {
      free(text);
      text = NULL;
    }
  }
  fclose(file);
  *size = (size_t)length;
  return text;
}

/* The answers host_features.xml gives; Reports is on only for German hosts. */
static void check_configured_manager(const char* source, int german) {
  /* `german` is compared with the answer itself and so must be exactly 0 or 1. The function
     expects a freshly configured manager and leaves it changed, with Tools/Ruler off and Print on,
     so it cannot run twice without a new init between. */
  struct property_text seen;
  size_t count = 0;
  fprintf(stderr, "checking the manager built %s\n", source);
  check(ostra_is_feature_enabled("Tools") == 1, "Tools is on");
  check(ostra_is_feature_enabled("Tools/Ruler") == 1, "Tools/Ruler is on");
  check(ostra_is_feature_enabled("tools/ruler") == 0, "paths are case-sensitive");
  check(ostra_is_feature_enabled(NULL) == 0, "a NULL path reads disabled");
  check(ostra_is_feature_enabled("Reports") == german, "Reports follows the host's language");

  check(properties_of("Tools", &seen, &count) == OSTRA_OK, "properties of Tools");
  check(strcmp(seen.text, "unit=mm;grid=5;") == 0, "properties of Tools, in document order");
  check(count == 2, "the count of the properties of Tools");
  /* This call bypasses `properties_of`, which would not pass a NULL count, so the text has to be
     cleared by hand. */
  seen.text[0] = '\0';
  check(ostra_get_feature_properties("Tools", collect_property, &seen, NULL) == OSTRA_OK &&
            strcmp(seen.text, "unit=mm;grid=5;") == 0,
        "a NULL count is allowed");
  check(properties_of("Reports", &seen, &count) == OSTRA_OK && count == 0 && seen.text[0] == '\0',
        "a feature without properties yields none");

  /* Tools/Ruler does have a property, which `check_release_1_2` reads as `origin`. The zero count
     below is therefore the effect of disabling it and not of an empty feature. */
  check(ostra_set_feature_enabled("Tools/Ruler", 0) == OSTRA_OK, "disabling Tools/Ruler");
  check(ostra_is_feature_enabled("Tools/Ruler") == 0, "a disabled feature reads off");
  check(properties_of("Tools/Ruler", &seen, &count) == OSTRA_OK && count == 0,
        "a disabled feature yields no properties");
  /* The 7 shows that a nonzero value other than 1 also switches a feature on. The answer is then
     checked on the parent, which was never set by name. */
  check(ostra_set_feature_enabled("Print/Duplex", 7) == OSTRA_OK, "enabling Print/Duplex");
  check(ostra_is_feature_enabled("Print") == 1, "enabling a path enables its parent");
}

static void check_null_arguments(void) {
  /* Left uninitialised because a refused call must not reach the visitor, whose `strlen` needs a
     terminated text. */
  struct property_text seen;
  size_t count = 99;
  check(ostra_set_feature_enabled(NULL, 1) == OSTRA_ERR_PARAM, "set with a NULL path");
  check(ostra_get_feature_properties(NULL, collect_property, &seen, &count) == OSTRA_ERR_PARAM,
        "properties of a NULL path");
  check(count == 0, "a failed property call reports no visits");
  check(ostra_get_feature_properties("Tools", NULL, NULL, NULL) == OSTRA_ERR_PARAM,
        "properties without a visitor");
}

static void check_rejections(void) {
  /* Must start without a process-wide manager: with one in place, an init returns OK and reads
     nothing. A failed init leaves none behind, so the calls can follow one another without a
     deinit. The document names Tools before it breaks off, which lets the last check show that
     nothing of it was kept. */
  static const char broken[] = "<Features><Feature name='Tools'>";
  check(ostra_init_from_memory(broken, sizeof broken - 1, "win64", "en_US", "pro", 0) ==
            OSTRA_ERR_PARAM,
        "a malformed document is answered with 'PARM'");
  check(ostra_init_from_file("no such folder/features.xml", "win64", "en_US", "pro", 0) ==
            OSTRA_ERR_PARAM,
        "a file that cannot be opened is answered with 'PARM'");
  /* The bytes FF and FE never occur in UTF-8, so the name is invalid whatever files exist. */
  check(ostra_init_from_file("\xff\xfe.xml", "win64", "en_US", "pro", 0) == OSTRA_ERR_PARAM,
        "a name that is not UTF-8 is answered with 'PARM'");
  check(ostra_init_from_file(NULL, "win64", "en_US", "pro", 0) == OSTRA_ERR_PARAM,
        "a NULL path is answered with 'PARM'");
  /* The size makes the difference: NULL with size 0 means no configuration and is accepted in
     `check_no_configuration`. */
  check(ostra_init_from_memory(NULL, 5, "win64", "en_US", "pro", 0) == OSTRA_ERR_PARAM,
        "NULL data of nonzero size is answered with 'PARM'");
  /* Nothing survives a rejection: the next manager is the default one. */
  check(ostra_is_feature_enabled("Tools") == 0, "after a rejection the default manager answers");
  /* The query above built the default manager, and it has to go before another init can read its
     input. */
  ostra_deinit();
}

static void check_no_configuration(void) {
  struct property_text seen;
  size_t count = 0;
  /* Having no configuration is not the same as never calling init: here each path asked for reads
     on, while the default manager built without init reads Tools off. */
  check(ostra_init_from_memory(NULL, 0, NULL, NULL, NULL, 0) == OSTRA_OK, "no configuration");
  check(ostra_is_feature_enabled("Anything/At/All") == 1, "no configuration enables everything");
  check(properties_of("Anything", &seen, &count) == OSTRA_OK && count == 0,
        "no configuration has no properties");
  /* Without this the next init would return OK without looking at its path, and the checks after
     it would only repeat the answers of the first manager. */
  ostra_deinit();
  check(ostra_init_from_file("", "win64", "", "", 0) == OSTRA_OK, "an empty path");
  check(ostra_is_feature_enabled("Anything") == 1, "an empty path enables everything");
  ostra_deinit();
}

/* The configuration under names that need more than ASCII. */
struct unicode_name {
  /* The spelling handed to the library on every platform. On Windows the file itself is created
     through the wide name, so both must denote the same name or the load will not find it. */
  const char* utf8;
#ifdef _WIN32
  const wchar_t* wide; /* the same name, to create the file with */
#endif
};

/* A hex escape swallows every hex digit that follows it. In these names an escape is followed by
   another escape, a space or a dot; a name that goes on with a digit or a letter from a to f needs
   its literal split there. */
static const struct unicode_name unicode_names[] = {
#ifdef _WIN32
    {"caf\xc3\xa9 features.xml", L"caf\x00e9 features.xml"},
    {"\xd0\xba\xd0\xbe\xd0\xbd\xd1\x84\xd0\xb8\xd0\xb3.xml",
     L"\x043a\x043e\x043d\x0444\x0438\x0433.xml"},
#else
    {"caf\xc3\xa9 features.xml"},
    {"\xd0\xba\xd0\xbe\xd0\xbd\xd1\x84\xd0\xb8\xd0\xb3.xml"},
#endif
};

static FILE* create_file(const struct unicode_name* name) {
#ifdef _WIN32
  /* On Windows `fopen` takes narrow names in the active code page by default, so the UTF-8
     spelling could create a file under another name. */
  return _wfopen(name->wide, L"wb");
#else
  return fopen(name->utf8, "wb");
#endif
}

static void check_unicode_paths(const char* text, size_t size) {
  size_t i;
  for (i = 0; i < sizeof unicode_names / sizeof unicode_names[0]; ++i) {
    FILE* file = create_file(&unicode_names[i]);
    check(file != NULL, "creating a file with a Unicode name");
    /* Nothing was written, so loading would only add failures that follow from this one. */
    if (file == NULL) continue;
    check(fwrite(text, 1, size, file) == size, "writing the file with a Unicode name");
    /* Closing flushes the buffered bytes, so this has to happen before the library opens the file. */
    fclose(file);
    fprintf(stderr, "loading by a UTF-8 name of %u bytes\n",
            (unsigned)strlen(unicode_names[i].utf8));
    check(ostra_init_from_file(unicode_names[i].utf8, "win64", "en_US", "pro", 0) == OSTRA_OK,
          "init from a file with a Unicode name");
    check(ostra_is_feature_enabled("Tools/Ruler") == 1, "the file with a Unicode name was read");
    /* Each name needs its own init to be read. If the manager stayed, the next init would return
       OK for a file it never opened. */
    ostra_deinit();
  }
}

/* A handle beside the process-wide manager: its own document and context,
 * its own changes, and the reasons it gives. */
static void check_handles(const char* config_path, const char* text, size_t size) {
  /* The missing quotes stand on the second line, which gives the line number expected from both
     the handle call and the process-wide init. */
  static const char broken[] = "<Features>\n<Feature name=Tools/>";
  ostra_manager* from_file = NULL;
  ostra_manager* from_memory = NULL;
  ostra_error error;
  /* Anything but NULL, to see the failed open clear it. */
  ostra_manager* rejected = (ostra_manager*)&error;
  ostra_explanation why;
  struct property_text seen;
  size_t count = 0;

  check(ostra_manager_open_file(config_path, "win64", "en_US", "pro", 0, &from_file, &error) ==
                OSTRA_OK &&
            from_file != NULL && error.code == OSTRA_OK && error.message[0] == '\0',
        "a handle from a file");
  /* Loads the same bytes in a German context, so Reports is on here and off in the handle opened
     from the file. NULL is accepted for the edition string as well as for the error struct. */
  check(ostra_manager_open_memory(text, size, "win64", "de_DE", NULL, 0, &from_memory, NULL) ==
            OSTRA_OK,
        "a handle from memory, without an error struct");
  check(ostra_manager_is_feature_enabled(from_file, "Reports") == 0 &&
            ostra_manager_is_feature_enabled(from_memory, "Reports") == 1,
        "each handle matches its own context");
  /* Only Tools is set, yet its child reads off in the same handle, while the other handle still
     has it on. The explanations further down depend on this change. */
  check(ostra_manager_set_feature_enabled(from_file, "Tools", 0) == OSTRA_OK &&
            ostra_manager_is_feature_enabled(from_file, "Tools/Ruler") == 0 &&
            ostra_manager_is_feature_enabled(from_memory, "Tools/Ruler") == 1,
        "a change stays in its handle");
  seen.text[0] = '\0';
  /* Asked of the handle from memory, because Tools is now off in the other one and would yield no
     properties. */
  check(ostra_manager_get_feature_properties(from_memory, "Tools", collect_property, &seen,
                                             &count) == OSTRA_OK &&
            count == 2 && strcmp(seen.text, "unit=mm;grid=5;") == 0,
        "properties through a handle");

  /* The deciding path is compared by its length of 5 rather than as a terminated string. */
  check(ostra_manager_explain_feature(from_file, "Tools/Ruler", &why) == OSTRA_OK &&
            why.enabled == 0 && why.reason == OSTRA_REASON_ANCESTOR_DISABLED &&
            why.decided_by_size == 5 && strncmp(why.decided_by, "Tools", 5) == 0,
        "a disabled ancestor explains Tools/Ruler");
  check(ostra_manager_explain_feature(from_memory, "Tools/Ruler", &why) == OSTRA_OK &&
            why.enabled == 1 && why.reason == OSTRA_REASON_OWN_STATE,
        "its own state explains Tools/Ruler in the other handle");
  check(ostra_manager_explain_feature(from_memory, "Nowhere", &why) == OSTRA_OK &&
            why.enabled == 0 && why.reason == OSTRA_REASON_NOT_STORED,
        "nothing stored explains Nowhere");

  check(ostra_manager_open_memory(broken, sizeof broken - 1, "", "", "", 0, &rejected, &error) ==
                OSTRA_ERR_PARAM &&
            rejected == NULL,
        "a rejected document gives no handle");
  check(error.code == OSTRA_ERR_PARAM && error.line == 2 &&
            strcmp(error.message, "expected ' or \"") == 0,
        "the reader's message and line");
  fprintf(stderr, "rejected: line %lu: %s\n", error.line, error.message);
  /* This init and the next one reach their input only because no process-wide manager exists at
     this point. Each fails and leaves none, so the successful init further down can read its file. */
  check(ostra_init_from_memory_ex(broken, sizeof broken - 1, "", "", "", 0, &error) ==
                OSTRA_ERR_PARAM &&
            error.line == 2 && strcmp(error.message, "expected ' or \"") == 0,
        "the same error from the process-wide init");
  check(ostra_init_from_file_ex("no such folder/features.xml", "", "", "", 0, &error) ==
                OSTRA_ERR_PARAM &&
            strcmp(error.message, "cannot open file") == 0,
        "a missing file's error");

  /* Handles left the process-wide manager alone: this init reads. */
  check(ostra_init_from_file_ex(config_path, "win64", "en_US", "pro", 0, &error) == OSTRA_OK &&
            error.code == OSTRA_OK,
        "init beside open handles");
  /* Tools is still on here although `from_file` had it disabled, so the handles and the
     process-wide manager share no feature state. */
  check(ostra_explain_feature("Tools/Ruler", &why) == OSTRA_OK && why.enabled == 1 &&
            why.enabled == ostra_is_feature_enabled("Tools/Ruler"),
        "the process-wide manager explains its own answer");
  /* Ends the process-wide manager only. The two handles live until their own closes, and closing
     NULL is accepted. */
  ostra_deinit();
  ostra_manager_close(from_file);
  ostra_manager_close(from_memory);
  ostra_manager_close(NULL);
}

#ifndef OSTRA_C_HOST_OF_AN_OLDER_RELEASE
/* Every feature path a visit saw, as "path=answer;" in order. */
struct feature_text {
  /* Zero the whole struct before each visit: the text must be terminated, and `calls` must start
     from 0 for the stop to fall in the right place. */
  char text[512];
  size_t stop_after; /* 0: never stop */
  size_t calls;
};

static int32_t collect_feature(void* context, const char* path, size_t path_size, int32_t enabled) {
  struct feature_text* seen = (struct feature_text*)context;
  size_t used = strlen(seen->text);
  ++seen->calls;
  if (used + path_size + 3 <= sizeof seen->text) {
    memcpy(seen->text + used, path, path_size);
    seen->text[used + path_size] = '=';
    seen->text[used + path_size + 1] = (char)(enabled ? '1' : '0');
    seen->text[used + path_size + 2] = ';';
    seen->text[used + path_size + 3] = '\0';
  }
  /* With `stop_after` 2 the first call returns 0 and the second returns 1. A value of 0 never
     matches, because `calls` has already been raised to at least 1. */
  return seen->calls == seen->stop_after ? 1 : 0;
}

/* The functions of release 1.2, through handles opened from the same file. */
static void check_release_1_2(const char* config_path) {
  /* Well-formed apart from the repeated attribute, which the lenient reader accepts. The second
     `name` starts at column 29. */
  static const char lenient[] = "<Features><Feature name='A' name='B'/></Features>";
  /* Eleven bytes without the closing NUL, as long as "Tools/Ruler" but with a NUL in place of the
     slash. Read as a C string it is only "Tools". */
  static const char nul_path[] = "Tools\0Ruler";
  /* Stops before the parenthesis, as the system text that follows differs by platform. */
  static const char missing[] = "cannot open file 'no such folder/features.xml': no such file";
  ostra_manager* manager = NULL;
  ostra_manager* refused = NULL;
  ostra_load_error error;
  ostra_decision why;
  struct feature_text seen;
  struct property_text properties;
  /* Deliberately too small for the property read below, to see the value cut. */
  char value[4];
  size_t value_size = 0;
  size_t count = 0;

  error.struct_size = sizeof error;
  /* Holds because the earlier checks ended with a deinit, and it shows that handles create no
     process-wide manager. */
  check(ostra_manager_exists() == 0, "no process-wide manager yet");
  check(ostra_manager_open_file_ex(config_path, "win64", "en_US", "pro", 0, 0, &manager, &error) ==
                OSTRA_OK &&
            error.code == OSTRA_OK && error.message[0] == '\0',
        "a handle from ostra_manager_open_file_ex");
  /* The same array gives two answers: with its length it names a path that is not stored and reads
     0, and as a C string it names Tools and reads 1. */
  check(ostra_manager_is_feature_enabled_n(manager, "Tools/Ruler", 11) == 1 &&
            ostra_manager_is_feature_enabled_n(manager, nul_path, sizeof nul_path - 1) == 0 &&
            ostra_manager_is_feature_enabled(manager, nul_path) == 1,
        "a NUL is a byte of the path in the _n form, the end of it in the 1.1 form");
  /* Turns on Print along with its child. Both changes stay in this handle and appear as on in the
     full visit below. */
  check(ostra_manager_set_feature_enabled_n(manager, "Print/Duplex", 12, 1) == OSTRA_OK &&
            ostra_manager_is_feature_enabled_n(manager, "Print", 5) == 1,
        "ostra_manager_set_feature_enabled_n");

  properties.text[0] = '\0';
  check(ostra_manager_get_feature_properties_n(manager, "Tools", 5, collect_property, &properties,
                                               &count) == OSTRA_OK &&
            count == 2 && strcmp(properties.text, "unit=mm;grid=5;") == 0,
        "ostra_manager_get_feature_properties_n");

  /* The value is 8 bytes long and the buffer holds 4, so three bytes and a NUL arrive, and the
     size still tells how much there was. */
  check(ostra_manager_get_feature_property(manager, "Tools/Ruler", 11, "origin", 6, value,
                                           sizeof value, &value_size) == OSTRA_OK &&
            value_size == 8 && strcmp(value, "top") == 0,
        "a property cut to the buffer, with its full length");
  /* The buffer still holds "top" from the previous call, so the empty string proves that a miss
     overwrites it. */
  check(ostra_manager_get_feature_property(manager, "Tools", 5, "colour", 6, value, sizeof value,
                                           &value_size) == OSTRA_NOT_FOUND &&
            value_size == 0 && value[0] == '\0',
        "a missing property");

  why.struct_size = sizeof why;
  /* Tools is switched off first, so the five bytes that decide about Tools/Ruler are "Tools". The
     visit below relies on this too and expects both paths as off. */
  check(ostra_manager_set_feature_enabled_n(manager, "Tools", 5, 0) == OSTRA_OK &&
            ostra_manager_explain_feature_n(manager, "Tools/Ruler", 11, &why) == OSTRA_OK &&
            why.enabled == 0 && why.reason == OSTRA_REASON_ANCESTOR_DISABLED &&
            why.decided_by_size == 5,
        "ostra_manager_explain_feature_n names the leading bytes that decided");
  check(strcmp(ostra_reason_name(why.reason), "OSTRA_REASON_ANCESTOR_DISABLED") == 0,
        "ostra_reason_name");

  memset(&seen, 0, sizeof seen);
  /* The expected text sums up the steps so far: Print and Print/Duplex were switched on above,
     Reports is off in an English context, and Tools was disabled, which takes Tools/Ruler with it. */
  check(ostra_manager_visit_features(manager, collect_feature, &seen, &count) == OSTRA_OK &&
            count == 5 &&
            strcmp(seen.text, "Print=1;Print/Duplex=1;Reports=0;Tools=0;Tools/Ruler=0;") == 0,
        "every path in byte order, with its answer");
  memset(&seen, 0, sizeof seen);
  seen.stop_after = 2;
  check(ostra_manager_visit_features(manager, collect_feature, &seen, &count) == OSTRA_OK &&
            count == 2 && seen.calls == 2,
        "a visit stopped by its visitor");
  ostra_manager_close(manager);
  /* The closed pointer is used on purpose, both here and in the second close below, which must do
     nothing. */
  check(
      ostra_manager_is_feature_enabled_n(manager, "Print", 5) == 0 &&
          ostra_manager_visit_features(manager, collect_feature, &seen, &count) == OSTRA_ERR_PARAM,
      "a handle just closed answers as a NULL one");
  ostra_manager_close(manager);

  /* Starts as something other than NULL, so the comparison below proves that the refused open
     cleared it. */
  refused = (ostra_manager*)&error;
  check(ostra_manager_open_memory_ex(lenient, sizeof lenient - 1, NULL, NULL, NULL, 0,
                                     OSTRA_OPEN_STRICT, &refused, &error) == OSTRA_ERR_PARAM &&
            refused == NULL && error.line == 1 && error.column == 29 &&
            strncmp(error.message, "repeated-attribute", 18) == 0,
        "strict loading refuses a repeated attribute");
  check(ostra_manager_open_file_ex("no such folder/features.xml", NULL, NULL, NULL, 0, 0, &refused,
                                   &error) == OSTRA_ERR_PARAM &&
            strncmp(error.message, missing, sizeof missing - 1) == 0 && error.system_code != 0,
        "a missing file named, with the system's reason and code");
  /* Only the four-letter code inside each text is looked for, which leaves the rest of the wording
     free to change. */
  check(strstr(ostra_result_text(OSTRA_ERR_PARAM), "('PARM')") != NULL &&
            strstr(ostra_result_text(OSTRA_NOT_FOUND), "('NONE')") != NULL,
        "ostra_result_text");
}
#endif

/* The order of the steps matters, since an init reads its input only while no process-wide manager
   exists. A group of checks that leaves a manager behind is therefore followed by a deinit before
   the next init. The status 100 is returned when the run cannot begin, for a wrong argument count
   or an unreadable configuration. */
int main(int argc, char** argv) {
  size_t size = 0;
  char* text = NULL;
  if (argc != 2) {
    fprintf(stderr, "usage: c_host CONFIG_PATH\n");
    return 100;
  }
  text = read_file(argv[1], &size);
  check(text != NULL, "reading the configuration");
  if (text == NULL) return 100;

#ifdef OSTRA_C_HOST_OF_AN_OLDER_RELEASE
  /* Built against an older release's header: the library is newer. */
  check(ostra_version_number() > OSTRA_FEATURE_MANAGER_VERSION_NUMBER,
        "the library is newer than the header");
#else
  /* The macros were fixed when this program was compiled, while the function answers from the
     library that is loaded, so a header and a library of different releases show up here. */
  check(strcmp(ostra_version(), OSTRA_FEATURE_MANAGER_VERSION_STRING) == 0,
        "ostra_version() is the header's version");
  check(ostra_version_number() == OSTRA_FEATURE_MANAGER_VERSION_NUMBER,
        "ostra_version_number() is the header's version");
  check(strncmp(ostra_build_id(), OSTRA_FEATURE_MANAGER_VERSION_STRING "+",
                strlen(OSTRA_FEATURE_MANAGER_VERSION_STRING "+")) == 0,
        "the build identity starts with the version");
#endif
  fprintf(stderr, "build %s\n", ostra_build_id());
  /* A result code packs four ASCII letters into an int with the first in the highest byte: 'P'
     0x50, 'A' 0x41, 'R' 0x52 and 'M' 0x4D give 0x5041524D. */
  check(OSTRA_ERR_PARAM == (('P' << 24) | ('A' << 16) | ('R' << 8) | 'M'), "'PARM'");
  check(OSTRA_ERR_CANT == (('C' << 24) | ('A' << 16) | ('N' << 8) | 'T'), "'CANT'");

  /* Without init, the first call builds the default manager. */
  check(ostra_is_feature_enabled("Tools") == 0, "the default manager reads Tools off");
  /* The query above built a manager, and without this call the init from the file would return OK
     without reading it. */
  ostra_deinit();

  check(ostra_init_from_file(argv[1], "win64", "en_US", "pro", 0) == OSTRA_OK, "init from file");
  /* The broken text would be refused if it were read, so OK shows that the running manager was
     kept. The checks that follow confirm that it still answers from the file. */
  check(ostra_init_from_memory("<broken", 7, "", "", "", 0) == OSTRA_OK,
        "a second init returns OK and reads nothing");
  check_configured_manager("from a file", 0);
  /* Runs while a manager is configured, so the refusals come from the NULL arguments and not from
     a missing manager. */
  check_null_arguments();
  ostra_deinit();
  ostra_deinit(); /* a second call does nothing */

  check_rejections();
  check_no_configuration();

  /* German context this time, which is why the next call expects Reports on. */
  check(ostra_init_from_memory(text, size, "win64", "de_DE", NULL, 0) == OSTRA_OK,
        "init from memory");
  check_configured_manager("from memory", 1);
  ostra_deinit();

  check_handles(argv[1], text, size);
#ifndef OSTRA_C_HOST_OF_AN_OLDER_RELEASE
  /* Left out when building against an older header, which does not declare these functions. */
  check_release_1_2(argv[1]);
#endif
  check_unicode_paths(text, size);
  /* The last use of the buffer was in `check_unicode_paths`, which writes it to the files it
     creates. */
  free(text);

  printf(failures == 0 ? "c_host: all checks passed\n" : "c_host: failures\n");
  return failures;
}
