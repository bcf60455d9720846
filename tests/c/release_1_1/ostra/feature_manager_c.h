/* C interface of the ostra feature manager.
 *
 * The same library as ostra/feature_manager.h, behind plain C functions: no
 * C++ type crosses this boundary, so a host built with any compiler, or
 * written in any language that can call C, uses it. On Windows it is one
 * file, ostra_feature_manager_c.dll, with its C++ runtime built in.
 *
 *   if (ostra_init_from_file("features.xml", "win64", "en_US", "pro", 0) != OSTRA_OK) {
 *     ... the document was rejected or the manager could not be built ...
 *   }
 *   if (ostra_is_feature_enabled("Tools/Ruler")) {
 *     ostra_get_feature_properties("Tools/Ruler", print_property, NULL, NULL);
 *   }
 *   ostra_deinit();
 *
 * This library has a process-wide manager of its own, separate from the one
 * behind the C++ interface's GetFeatureManager(): a host uses either
 * interface, not both. Beside it, a host may open any number of managers
 * as handles (ostra_manager_open_file, ostra_manager_open_memory), each
 * independent of the others and of the process-wide one:
 *
 *   ostra_manager* features = NULL;
 *   ostra_error error;
 *   if (ostra_manager_open_file("new.xml", "win64", "en_US", "pro", 0, &features, &error)
 *       != OSTRA_OK) {
 *     fprintf(stderr, "line %lu: %s\n", error.line, error.message);
 *   } else {
 *     ... ostra_manager_is_feature_enabled(features, "Tools/Ruler") ...
 *     ostra_manager_close(features);
 *   }
 *
 * Threading is as in the C++ interface: the library starts no threads and
 * takes no locks. Call the init functions and ostra_deinit while no other
 * thread uses the library; ostra_is_feature_enabled and
 * ostra_get_feature_properties only read and may run concurrently once a
 * manager exists; ostra_set_feature_enabled must not overlap any other call.
 * The same rules hold for each handle on its own: calls on different handles
 * never interfere, opening and closing a handle touch nothing shared, and on
 * one handle only ostra_manager_set_feature_enabled and ostra_manager_close
 * must not overlap another call on it.
 *
 * On Windows the DLL carries its own C++ runtime, whose global locale no
 * host changes: language and licensing values are compared case-insensitively
 * in the classic "C" locale there.
 *
 * No function throws or lets an exception out; every failure is a return
 * code. Wherever a context string (platform, language, licensing) is NULL it
 * reads as the empty string. Valid C89, C99 and C++.
 */

#ifndef OSTRA_FEATURE_MANAGER_C_H_
#define OSTRA_FEATURE_MANAGER_C_H_

#include <stddef.h>

#include "ostra/version.h"

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(ostra_feature_manager_c_EXPORTS)
#define OSTRA_C_API __declspec(dllexport)
#else
#define OSTRA_C_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define OSTRA_C_API __attribute__((visibility("default")))
#else
#define OSTRA_C_API
#endif

/* In C++ the functions are declared noexcept, which they are. */
#if defined(__cplusplus) && \
    (__cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L))
#define OSTRA_C_NOEXCEPT noexcept
#else
#define OSTRA_C_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The result codes. The nonzero ones are four ASCII characters, the first in
 * the most significant byte, and equal the C++ interface's
 * kFeatureManagerErrParam and kFeatureManagerErrCant. */
#define OSTRA_OK 0
/* 'PARM': the configuration was rejected (the file cannot be opened, the XML
 * is not well formed, or its elements nest more than 256 levels deep), or a
 * required pointer argument is NULL. */
#define OSTRA_ERR_PARAM 0x5041524D
/* 'CANT': the operation failed for any other reason, such as memory
 * exhaustion. */
#define OSTRA_ERR_CANT 0x43414E54

/* Why a call failed: filled by every function that takes an `ostra_error*`,
 * on every return, when the pointer is not NULL. The struct belongs to the
 * caller (a local variable will do); the library allocates nothing for it
 * and keeps no thread-local or global copy.
 *
 * `code` is the function's result. On success `line` is 0 and `message`
 * empty. For a rejected document (OSTRA_ERR_PARAM) `message` is the reader's
 * own text, such as "expected ' or \"", "unexpected end of data",
 * "invalid numeric character entity", "elements nest deeper than 256
 * levels" or "cannot open file", and `line` the document line it names (1
 * for the first), or 0 when it names none. For OSTRA_ERR_CANT `message`
 * says what failed, such as "out of memory", or "configuration too large to
 * hold in memory" for a size no string of this build can hold. */
typedef struct ostra_error {
  int code;           /* OSTRA_OK, OSTRA_ERR_PARAM or OSTRA_ERR_CANT */
  unsigned long line; /* the reader's line, 0 when it gives none */
  char message[256];  /* NUL-terminated, cut to fit */
} ostra_error;

/* Builds the process-wide manager from the configuration file at
 * `path_utf8`, matching the document's Enable/Disable rules against the three
 * context strings; `options` bit 0 switches off the suppressible features.
 *
 * `path_utf8` is UTF-8 on every platform; on Windows the library opens the
 * file by its wide (UTF-16) name, so any Unicode name opens. An empty path
 * means "no configuration": every feature then reads enabled. An empty file
 * is a configuration without features.
 *
 * The file is read as bytes on every platform (no line-ending translation,
 * no end-of-file character), so it gives the answers that the same bytes
 * give through ostra_init_from_memory, on Windows as on Linux.
 *
 * Returns OSTRA_OK on success; OSTRA_ERR_PARAM when the document is
 * rejected, the file cannot be opened, the path is not valid UTF-8 (Windows)
 * or it is NULL; OSTRA_ERR_CANT for any other failure. On failure no manager
 * exists afterwards, and the host may call an init function again.
 *
 * When the process-wide manager exists already (an earlier init, or a query
 * that built the default one), it returns OSTRA_OK at once and reads
 * nothing: the arguments are ignored, the file is not opened, and the
 * existing manager keeps answering, as InitFeatureManager does in the C++
 * interface. Call ostra_deinit first to replace it. */
OSTRA_C_API int ostra_init_from_file(const char* path_utf8, const char* platform,
                                     const char* language, const char* licensing,
                                     int options) OSTRA_C_NOEXCEPT;

/* As ostra_init_from_file, reading the document from the `size` bytes at
 * `data`, which the library does not keep. `size` == 0 means "no
 * configuration", as an empty stream does for the C++ interface; `data` may
 * then be NULL. A NULL `data` with a nonzero `size`, or a `size` above
 * PTRDIFF_MAX (no object is that large), gives OSTRA_ERR_PARAM. */
OSTRA_C_API int ostra_init_from_memory(const char* data, size_t size, const char* platform,
                                       const char* language, const char* licensing,
                                       int options) OSTRA_C_NOEXCEPT;

/* ostra_init_from_file and ostra_init_from_memory, reporting why they failed
 * in `*error` (which may be NULL; see ostra_error). When a manager exists
 * already they return OSTRA_OK and report success, reading nothing. */
OSTRA_C_API int ostra_init_from_file_ex(const char* path_utf8, const char* platform,
                                        const char* language, const char* licensing, int options,
                                        ostra_error* error) OSTRA_C_NOEXCEPT;
OSTRA_C_API int ostra_init_from_memory_ex(const char* data, size_t size, const char* platform,
                                          const char* language, const char* licensing, int options,
                                          ostra_error* error) OSTRA_C_NOEXCEPT;

/* Destroys the process-wide manager, if any. Safe to call twice. Afterwards
 * an init function may build a new manager. */
OSTRA_C_API void ostra_deinit(void) OSTRA_C_NOEXCEPT;

/* 1 when the feature named by `path` (names joined by '/', compared byte for
 * byte and case-sensitively) is enabled, 0 otherwise, also for a NULL path.
 * Without a manager it first builds the default one, as the C++
 * GetFeatureManager() does: every feature then reads disabled except the
 * always-on ones; if memory runs out meanwhile, the answer is 0. */
OSTRA_C_API int ostra_is_feature_enabled(const char* path) OSTRA_C_NOEXCEPT;

/* Records `enabled` (nonzero: on) as the state of `path`. Enabling a path
 * also enables each of its ancestors; disabling changes the path alone.
 * Without a manager it first builds the default one.
 * Returns OSTRA_OK, OSTRA_ERR_PARAM for a NULL path, or OSTRA_ERR_CANT when
 * memory runs out (entries written before that stay written). */
OSTRA_C_API int ostra_set_feature_enabled(const char* path, int enabled) OSTRA_C_NOEXCEPT;

/* Called once per property: `context` is the pointer given to
 * ostra_get_feature_properties; `name` and `value` are NUL-terminated and
 * valid only during the call. No name or value holds a NUL byte (a document
 * that would put one there is rejected), so each arrives whole. The visitor must return normally
 * (no exception, no longjmp); it may call this library's functions, since it sees copies. */
typedef void (*ostra_property_visitor)(void* context, const char* name, const char* value);

/* Calls `visit` once per property of the feature at `path`, in document
 * order, when that feature is enabled; a disabled feature, or one without
 * properties, gets no call. `*count` (when `count` is not NULL) receives the
 * number of calls made, 0 on failure. Without a manager it first builds the
 * default one.
 * Returns OSTRA_OK, OSTRA_ERR_PARAM for a NULL path or visitor, or
 * OSTRA_ERR_CANT when memory runs out (before any call is made). */
OSTRA_C_API int ostra_get_feature_properties(const char* path, ostra_property_visitor visit,
                                             void* context, size_t* count) OSTRA_C_NOEXCEPT;

/* A feature manager of its own, reached through a handle: an opaque
 * object that the library allocates in ostra_manager_open_file or
 * ostra_manager_open_memory and frees in ostra_manager_close. */
typedef struct ostra_manager ostra_manager;

/* Builds a manager from the configuration file at `path_utf8`, with the
 * rules of ostra_init_from_file (UTF-8 path, bytes read as they are, an
 * empty path meaning "no configuration"), and stores its handle in `*out`.
 * It touches no process-wide state: the process-wide manager, other handles
 * and the C++ interface's manager are neither read nor changed.
 *
 * Returns OSTRA_OK; OSTRA_ERR_PARAM when the document is rejected, the file
 * cannot be opened, or `path_utf8` or `out` is NULL; OSTRA_ERR_CANT for any
 * other failure. On failure `*out` (when `out` is not NULL) is set to NULL
 * and nothing needs closing. `*error` is filled on every return, when
 * `error` is not NULL. */
OSTRA_C_API int ostra_manager_open_file(const char* path_utf8, const char* platform,
                                        const char* language, const char* licensing, int options,
                                        ostra_manager** out, ostra_error* error) OSTRA_C_NOEXCEPT;

/* As ostra_manager_open_file, reading the document from the `size` bytes at
 * `data`, with the rules of ostra_init_from_memory (`size` 0: no
 * configuration; the library keeps no pointer to `data`). */
OSTRA_C_API int ostra_manager_open_memory(const char* data, size_t size, const char* platform,
                                          const char* language, const char* licensing, int options,
                                          ostra_manager** out, ostra_error* error) OSTRA_C_NOEXCEPT;

/* Destroys the manager behind `manager` and frees the handle; NULL does
 * nothing. The handle, and every decided_by pointer it gave, is invalid
 * afterwards. Must not overlap another call on the same handle. */
OSTRA_C_API void ostra_manager_close(ostra_manager* manager) OSTRA_C_NOEXCEPT;

/* ostra_is_feature_enabled on `manager`: 1 when the feature at `path` is
 * enabled, 0 otherwise, also for a NULL handle or path. */
OSTRA_C_API int ostra_manager_is_feature_enabled(const ostra_manager* manager,
                                                 const char* path) OSTRA_C_NOEXCEPT;

/* ostra_set_feature_enabled on `manager`. Returns OSTRA_OK, OSTRA_ERR_PARAM
 * for a NULL handle or path, or OSTRA_ERR_CANT when memory runs out. */
OSTRA_C_API int ostra_manager_set_feature_enabled(ostra_manager* manager, const char* path,
                                                  int enabled) OSTRA_C_NOEXCEPT;

/* ostra_get_feature_properties on `manager`. Returns OSTRA_OK,
 * OSTRA_ERR_PARAM for a NULL handle, path or visitor, or OSTRA_ERR_CANT
 * when memory runs out (before any call is made). */
OSTRA_C_API int ostra_manager_get_feature_properties(const ostra_manager* manager, const char* path,
                                                     ostra_property_visitor visit, void* context,
                                                     size_t* count) OSTRA_C_NOEXCEPT;

/* The rule that decided a query, in the order the rules are tried; the
 * first that decides ends the query. */
/* clang-format off */
enum {
  OSTRA_REASON_NO_CONFIGURATION = 1,  /* no configuration was given: every path reads enabled */
  OSTRA_REASON_ALWAYS_ON,             /* the path is on the always-on list */
  OSTRA_REASON_SUPPRESSED,            /* option bit 0 and a suppressible entry at or above the path */
  OSTRA_REASON_ANCESTOR_DISABLED,     /* an ancestor is stored as false (an absent ancestor passes) */
  OSTRA_REASON_OWN_STATE,             /* the path's own stored state decided */
  OSTRA_REASON_NOT_STORED             /* nothing is stored for the path itself */
};
/* clang-format on */

/* Why a feature reads as it does. */
typedef struct ostra_explanation {
  int enabled;            /* the answer, equal to ostra_is_feature_enabled's */
  int reason;             /* one of OSTRA_REASON_ */
  const char* decided_by; /* the list entry or ancestor that decided, or the path; */
  size_t decided_by_size; /*   valid until the manager changes or is closed */
} ostra_explanation;

/* Explains the answer of ostra_is_feature_enabled(path): fills `*out` with
 * that answer, the rule that decided it and the path that rule looked at.
 * It runs the query's own code afresh (nothing is cached), so it agrees with
 * ostra_is_feature_enabled at every moment.
 *
 * `decided_by` points at the `decided_by_size` bytes of the path that
 * decided, NUL-terminated: for OSTRA_REASON_ALWAYS_ON the always-on entry
 * (the path itself); for OSTRA_REASON_SUPPRESSED the suppressible entry, the
 * path or the ancestor that is on that list; for
 * OSTRA_REASON_ANCESTOR_DISABLED the ancestor stored as false; for
 * OSTRA_REASON_OWN_STATE the path's stored entry. These point into the
 * manager, valid until its next change (a set_feature_enabled call, deinit
 * or close). For OSTRA_REASON_NO_CONFIGURATION and OSTRA_REASON_NOT_STORED
 * the manager holds nothing for the path, and `decided_by` is the caller's
 * `path` itself.
 *
 * Without a manager it first builds the default one, as
 * ostra_is_feature_enabled does. Returns OSTRA_OK; OSTRA_ERR_PARAM for a
 * NULL path or `out`; OSTRA_ERR_CANT when memory runs out. On failure
 * `*out` (when given) reads disabled with reason 0 and no decided_by. */
OSTRA_C_API int ostra_explain_feature(const char* path, ostra_explanation* out) OSTRA_C_NOEXCEPT;

/* ostra_explain_feature on `manager`; OSTRA_ERR_PARAM for a NULL handle. */
OSTRA_C_API int ostra_manager_explain_feature(const ostra_manager* manager, const char* path,
                                              ostra_explanation* out) OSTRA_C_NOEXCEPT;

/* The library's version, "MAJOR.MINOR.PATCH": the value of
 * OSTRA_FEATURE_MANAGER_VERSION_STRING the library was built with (compare it
 * with the header's to detect a mismatched DLL). A static string; never
 * NULL. */
OSTRA_C_API const char* ostra_version(void) OSTRA_C_NOEXCEPT;

/* The library's version as a number, MAJOR * 1000000 + MINOR * 1000 +
 * PATCH: the value of OSTRA_FEATURE_MANAGER_VERSION_NUMBER the library was
 * built with. */
OSTRA_C_API unsigned long ostra_version_number(void) OSTRA_C_NOEXCEPT;

/* The identity of this build: the version, then the sizes of the two
 * built-in feature lists compiled into it and a SHA-256 digest of their
 * entries, as in "1.1.0+always-on.3.suppressible.2.sha256.<64 hex digits>".
 * Two builds whose lists differ in any entry return different strings; the
 * lists are product data, so the version alone does not tell such builds
 * apart. A static string; never NULL. */
OSTRA_C_API const char* ostra_build_id(void) OSTRA_C_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* OSTRA_FEATURE_MANAGER_C_H_ */
