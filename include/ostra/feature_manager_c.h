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
#include <stdint.h>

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
 * empty, except after an init that found a manager already there and read
 * nothing, which says so in `message` (the result stays OSTRA_OK). For a
 * rejected document (OSTRA_ERR_PARAM) `message` is the reader's own text,
 * such as "expected ' or \"", "unexpected end of data", "invalid numeric
 * character entity", "elements nest deeper than 256 levels" or "the
 * document is UTF-16 text, ...", and `line` the line of the fault: 1 plus
 * the line feeds before it in the document's bytes. A file that cannot be
 * opened or read (missing, a folder, no permission, locked, a read error)
 * gives "cannot open file" and line 0, on every platform; the 1.2 forms
 * (ostra_load_error) add the path, the reason and the system's code. For
 * OSTRA_ERR_CANT `message` says what failed, such as "out of memory" (also
 * when memory runs out while the file is opened), or "configuration too
 * large to hold in memory" for a size no string of this build can hold. */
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
 * rejected, the file cannot be opened or read, the path is not valid UTF-8
 * (Windows) or it is NULL; OSTRA_ERR_CANT for any other failure, memory
 * exhausted while the file is opened included. On failure no manager
 * exists afterwards, and the host may call an init function again.
 *
 * When the process-wide manager exists already (an earlier init, or a query
 * that built the default one), it returns OSTRA_OK at once and reads
 * nothing: the arguments are ignored, the file is not opened, and the
 * existing manager keeps answering, as InitFeatureManager does in the C++
 * interface. Call ostra_deinit first to replace it; ostra_manager_exists
 * tells whether one exists. */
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
 * already they return OSTRA_OK and read nothing, and `message` says so:
 * "a process-wide manager exists already: nothing was read (call
 * ostra_deinit first to replace it)". */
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
 * that would put one there is rejected: "&#0;" as "numeric character
 * reference to NUL", a raw NUL inside a quoted value as "expected ' or
 * \""), so each arrives whole. The visitor must return normally (no
 * exception, no longjmp); it may call this library's functions, since it
 * sees copies. */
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

/* Destroys the manager behind `manager`; NULL does nothing. The handle,
 * and every decided_by pointer it gave, is invalid afterwards. Must not
 * overlap another call on the same handle.
 *
 * Misuse of a closed handle is caught where it is cheap: each handle
 * carries a mark that close changes, and the handle's own small block is
 * kept for the next 64 closes (of any handles in the process) before it is
 * freed. Within that window a call on the closed handle answers as for a
 * NULL handle (0, or OSTRA_ERR_PARAM) and a second close does nothing.
 * What cannot be caught: a call after the block was freed (more than 64
 * closes later), a pointer that never was a handle, a decided_by pointer
 * read after close, and a close that overlaps another call on the same
 * handle; each of these is undefined. The block is freed at the latest
 * when the library is unloaded. */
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

/* The rule that decided a query. The rules are tried in this order, and
 * the first that decides ends the query: no configuration; the path on the
 * always-on list; with option bit 0, the path on the suppressible list;
 * then each ancestor in turn, shortest first, with the tests for one
 * ancestor (on the always-on list: it passes; with option bit 0, on the
 * suppressible list: SUPPRESSED; stored as false: ANCESTOR_DISABLED), so an
 * ancestor stored false above a suppressed one decides first; last the
 * path's own state, or NOT_STORED. */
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
 * no stored entry decided (after a set, a manager without configuration
 * does hold the path, but answers without it), and `decided_by` is the
 * caller's `path` itself: a binding that frees its argument before reading
 * the explanation uses ostra_manager_explain_feature_n instead.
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

/* ---- Added in 1.2 ------------------------------------------------------
 *
 * The functions below take and give only fixed-width integers, size_t and
 * pointers to the caller's own memory, so a binding declares them once for
 * every platform. No result points into an argument the caller passed:
 * what they hand back is a copy in the caller's buffer, an offset into the
 * caller's own path, or text the library owns for the life of the process.
 * Each exists in the library from version 1.2.0 (symbol version OSTRA_1.2);
 * OSTRA_FEATURE_MANAGER_VERSION_NUMBER >= 1002000 tells a host it may call
 * them. */

/* 'NONE': what was asked for is not there (ostra_manager_get_feature_property). */
#define OSTRA_NOT_FOUND 0x4E4F4E45

/* A short English sentence for any result code of this library, as in
 * "the configuration was rejected or an argument is missing ('PARM')"; for
 * a value that is no result code, "unknown result code". A static string;
 * never NULL. */
OSTRA_C_API const char* ostra_result_text(int code) OSTRA_C_NOEXCEPT;

/* The name of an OSTRA_REASON_ value as it stands in this header, as in
 * "OSTRA_REASON_ALWAYS_ON"; "unknown" for any other value (0 included). A
 * static string; never NULL. */
OSTRA_C_API const char* ostra_reason_name(int reason) OSTRA_C_NOEXCEPT;

/* 1 when the process-wide manager exists (an init succeeded, or a query
 * built the default one, and no ostra_deinit came after), 0 otherwise. An
 * init while it exists reads nothing, so a host that wants its document to
 * count asks first. Must not overlap an init or ostra_deinit. */
OSTRA_C_API int ostra_manager_exists(void) OSTRA_C_NOEXCEPT;

/* Why an open failed, with fixed-width fields. The caller sets
 * `struct_size` to sizeof(ostra_load_error) before the call; the library
 * fills the fields that fit within that size (a later version may add
 * fields at the end, which an older caller's size leaves out), and fails
 * with OSTRA_ERR_PARAM, touching nothing, when the size does not even hold
 * `code`.
 *
 * `code` is the function's result. On success every other field is 0 and
 * `message` empty. For a rejected document `line` and `column` name the
 * fault (1 for the first line; the column counts code points from 1, as
 * `ostra-features check` does), `offset` its byte offset from the start of
 * the document, and `message` the reason. For a file that cannot be opened
 * or read, `message` names the file, the reason in the same words on
 * every platform and the system's own text, as in "cannot open file
 * 'features.xml': no such file (No such file or directory)", and
 * `system_code` holds the system's code for it (errno on Linux,
 * GetLastError() on Windows); it is 0 where the system gave none. */
typedef struct ostra_load_error {
  uint32_t struct_size; /* set by the caller: sizeof(ostra_load_error) */
  int32_t code;         /* OSTRA_OK, OSTRA_ERR_PARAM or OSTRA_ERR_CANT */
  uint64_t line;        /* 1-based; 0 when the failure names no place */
  uint64_t column;      /* 1-based, in code points; 0 when unknown */
  uint64_t offset;      /* byte offset of the fault; 0 when unknown */
  int32_t system_code;  /* errno or GetLastError(); 0 when none */
  uint32_t reserved;    /* 0 */
  char message[512];    /* NUL-terminated UTF-8, cut to fit */
} ostra_load_error;

/* Flags of ostra_manager_open_file_ex and ostra_manager_open_memory_ex. */
/* Refuse a document that other XML tools refuse and the lenient reader
 * accepts with a tree other than the one the document appears to have: an
 * end tag naming another element than the one it closes
 * ("end-tag-mismatch"), a reference to an entity the reader keeps as
 * written ("unexpanded-entity"), an attribute given twice on one element
 * ("repeated-attribute"), a second top-level element ("ignored-top-level").
 * The open then fails with OSTRA_ERR_PARAM, and `message` begins with that
 * rule's name, the word `ostra-features check` reports it under. */
#define OSTRA_OPEN_STRICT 0x1u

/* ostra_manager_open_file and ostra_manager_open_memory with `flags` (0 or
 * OSTRA_OPEN_STRICT; an unknown bit gives OSTRA_ERR_PARAM) and an
 * ostra_load_error, which may be NULL. The context, options and the result
 * are as in the 1.1 forms. */
OSTRA_C_API int ostra_manager_open_file_ex(const char* path_utf8, const char* platform,
                                           const char* language, const char* licensing,
                                           int32_t options, uint32_t flags, ostra_manager** out,
                                           ostra_load_error* error) OSTRA_C_NOEXCEPT;
OSTRA_C_API int ostra_manager_open_memory_ex(const char* data, size_t size, const char* platform,
                                             const char* language, const char* licensing,
                                             int32_t options, uint32_t flags, ostra_manager** out,
                                             ostra_load_error* error) OSTRA_C_NOEXCEPT;

/* The handle queries, each taking the path as `path_size` bytes at `path`,
 * which need no NUL: a NUL byte is a byte of the path like any other (no
 * document declares such a path, so it reads as one nothing is stored
 * for). `path` may be NULL when `path_size` is 0. Otherwise as the 1.1 forms
 * of the same names, without _n. */
OSTRA_C_API int ostra_manager_is_feature_enabled_n(const ostra_manager* manager, const char* path,
                                                   size_t path_size) OSTRA_C_NOEXCEPT;
OSTRA_C_API int ostra_manager_set_feature_enabled_n(ostra_manager* manager, const char* path,
                                                    size_t path_size,
                                                    int32_t enabled) OSTRA_C_NOEXCEPT;
OSTRA_C_API int ostra_manager_get_feature_properties_n(const ostra_manager* manager,
                                                       const char* path, size_t path_size,
                                                       ostra_property_visitor visit, void* context,
                                                       size_t* count) OSTRA_C_NOEXCEPT;

/* Why a feature reads as it does, with fixed-width fields and no pointer:
 * the path that decided is always the path asked about or one of its
 * ancestors, so it is given as its length, the first `decided_by_size`
 * bytes of the caller's own path. The caller sets `struct_size` to
 * sizeof(ostra_decision); fields as for ostra_load_error's size. */
typedef struct ostra_decision {
  uint32_t struct_size;     /* set by the caller: sizeof(ostra_decision) */
  int32_t enabled;          /* the answer, equal to ostra_manager_is_feature_enabled_n's */
  int32_t reason;           /* one of OSTRA_REASON_; 0 on failure */
  uint32_t reserved;        /* 0 */
  uint64_t decided_by_size; /* the deciding path: this many leading bytes of the path */
} ostra_decision;

/* ostra_manager_explain_feature for the `path_size` bytes at `path`,
 * filling `*out`. Returns OSTRA_OK; OSTRA_ERR_PARAM for a NULL or closed
 * handle, a NULL `out` or a `struct_size` too small, or a NULL path with a
 * nonzero size; OSTRA_ERR_CANT when memory runs out. */
OSTRA_C_API int ostra_manager_explain_feature_n(const ostra_manager* manager, const char* path,
                                                size_t path_size,
                                                ostra_decision* out) OSTRA_C_NOEXCEPT;

/* Called once per feature path the manager holds: `path` is `path_size`
 * bytes, NUL-terminated, valid only during the call; `enabled` is the
 * answer ostra_manager_is_feature_enabled_n gives for it. Return 0 to go on,
 * nonzero to stop. As for properties, the visitor sees copies and may call
 * this library's functions, on this handle too; it must return normally. */
typedef int32_t (*ostra_feature_visitor)(void* context, const char* path, size_t path_size,
                                         int32_t enabled);

/* Calls `visit` for every feature path the manager holds a state for:
 * each Feature element of the document that was loaded, and each path a
 * set_feature_enabled call stored (with the ancestors that enabling
 * stored). The order is the paths' byte order (memcmp, a prefix first),
 * not the document's, since the manager keeps no document order; a path
 * declared twice comes once. Paths only on the built-in lists are not
 * visited: a path that is not visited is one no document declared. `*count`
 * (when given) receives the number of calls made.
 * Returns OSTRA_OK (also when the visitor stopped the walk);
 * OSTRA_ERR_PARAM for a NULL or closed handle or a NULL visitor;
 * OSTRA_ERR_CANT when memory runs out, before any call is made. */
OSTRA_C_API int ostra_manager_visit_features(const ostra_manager* manager,
                                             ostra_feature_visitor visit, void* context,
                                             size_t* count) OSTRA_C_NOEXCEPT;

/* The value of the first property named `name` (`name_size` bytes) of the
 * feature at `path` (`path_size` bytes), when that feature is enabled, as
 * ostra_manager_get_feature_properties would visit it first; names may
 * repeat, and the first in document order wins. The value is copied into
 * `value` (`value_capacity` bytes; it may be NULL when that is 0): as much
 * of it as fits beside a terminating NUL, which is always written when the
 * capacity is not 0. `*value_size` (when given) receives the value's full
 * length, so a caller whose buffer was too small sees it and asks again.
 * Returns OSTRA_OK; OSTRA_NOT_FOUND when the feature is disabled or has no
 * such property (`*value_size` 0, `value` empty); OSTRA_ERR_PARAM for a NULL
 * or closed handle, or a NULL path or name with a nonzero size;
 * OSTRA_ERR_CANT when memory runs out. */
OSTRA_C_API int ostra_manager_get_feature_property(const ostra_manager* manager, const char* path,
                                                   size_t path_size, const char* name,
                                                   size_t name_size, char* value,
                                                   size_t value_capacity,
                                                   size_t* value_size) OSTRA_C_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* OSTRA_FEATURE_MANAGER_C_H_ */
