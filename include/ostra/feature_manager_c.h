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
 * interface, not both.
 *
 * Threading is as in the C++ interface: the library starts no threads and
 * takes no locks. Call the init functions and ostra_deinit while no other
 * thread uses the library; ostra_is_feature_enabled and
 * ostra_get_feature_properties only read and may run concurrently once a
 * manager exists; ostra_set_feature_enabled must not overlap any other call.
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

/* Builds the process-wide manager from the configuration file at
 * `path_utf8`, matching the document's Enable/Disable rules against the three
 * context strings; `options` bit 0 switches off the suppressible features.
 *
 * `path_utf8` is UTF-8 on every platform; on Windows the library opens the
 * file by its wide (UTF-16) name, so any Unicode name opens. An empty path
 * means "no configuration": every feature then reads enabled. An empty file
 * is a configuration without features.
 *
 * Returns OSTRA_OK on success, and also at once, reading nothing, when a
 * manager already exists; OSTRA_ERR_PARAM when the document is rejected, the
 * file cannot be opened, the path is not valid UTF-8 (Windows) or it is NULL;
 * OSTRA_ERR_CANT for any other failure. On failure no manager exists
 * afterwards, and the host may call an init function again. */
OSTRA_C_API int ostra_init_from_file(const char* path_utf8, const char* platform,
                                     const char* language, const char* licensing,
                                     int options) OSTRA_C_NOEXCEPT;

/* As ostra_init_from_file, reading the document from the `size` bytes at
 * `data`, which the library does not keep. `size` == 0 means "no
 * configuration", as an empty stream does for the C++ interface; `data` may
 * then be NULL. A NULL `data` with a nonzero `size` gives OSTRA_ERR_PARAM. */
OSTRA_C_API int ostra_init_from_memory(const char* data, size_t size, const char* platform,
                                       const char* language, const char* licensing,
                                       int options) OSTRA_C_NOEXCEPT;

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
 * that would put one there is rejected), so each arrives whole. The visitor must return normally (no exception, no longjmp); it
 * may call this library's functions, since it sees copies. */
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

/* The library's version, "MAJOR.MINOR.PATCH": the value of
 * OSTRA_FEATURE_MANAGER_VERSION_STRING the library was built with (compare it
 * with the header's to detect a mismatched DLL). A static string; never
 * NULL. */
OSTRA_C_API const char* ostra_version(void) OSTRA_C_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* OSTRA_FEATURE_MANAGER_C_H_ */
