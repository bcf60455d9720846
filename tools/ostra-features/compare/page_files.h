// The HTML pages' style sheet and script, page.css and page.js beside this
// header, embedded at build time (cmake/EmbedPageFiles.cmake).

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_COMPARE_PAGE_FILES_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_COMPARE_PAGE_FILES_H_

namespace ostra_features {

extern const char kPageStyle[];
extern const char kPageScript[];
// "sha256-" and the base64 of kPageScript's SHA-256, as a
// Content-Security-Policy source that allows exactly that script.
extern const char kPageScriptDigest[];

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_COMPARE_PAGE_FILES_H_
