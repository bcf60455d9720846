// Public interface of the ostra feature manager.
//
// A host loads the library once, hands it an XML feature configuration with
// three context strings, and then asks which features are enabled:
//
//   std::ifstream config("features.xml");
//   if (ostra::InitFeatureManager(config, "win64", "en_US", "pro", 0) != 0) {
//     /* the document was rejected or the manager could not be built */
//   }
//   ostra::IFeatureManager* features = ostra::GetFeatureManager();
//   if (features->IsFeatureEnabled("Tools/Ruler")) {
//     ostra::FeaturePropertyList properties;
//     features->GetFeatureProperties("Tools/Ruler", properties);
//   }
//   ostra::DeinitFeatureManager();
//
// Host and library exchange standard strings, streams and vectors by
// reference, so both must be built against the same C++ standard library,
// in the same mode. This header needs C++11 or later. A host built with
// another compiler, or written in another language, uses the C interface
// instead (ostra/feature_manager_c.h, library ostra_feature_manager_c).

#ifndef OSTRA_FEATURE_MANAGER_H_
#define OSTRA_FEATURE_MANAGER_H_

#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "ostra/feature_manager_export.h"
#include "ostra/version.h"

// Mistakes that would compile and link, then crash at run time, stop the
// build here instead.
#if defined(_GLIBCXX_DEBUG)
#error \
    "ostra/feature_manager.h: _GLIBCXX_DEBUG changes the layout of std::vector and std::string, which cross this interface by reference, so the library (built without it) would read them wrongly; build this host without _GLIBCXX_DEBUG, or use the C interface, ostra/feature_manager_c.h"
#endif
#if defined(_GLIBCXX_USE_CXX11_ABI) && !_GLIBCXX_USE_CXX11_ABI
#error \
    "ostra/feature_manager.h: _GLIBCXX_USE_CXX11_ABI=0 selects libstdc++'s old std::string, which has another layout and other symbol names than the one the library was built with; build this host with the default ABI, or use the C interface, ostra/feature_manager_c.h"
#endif
#if defined(_MSC_VER)
// Every object that includes this header records the iterator debug level
// and the runtime library it was built with, and the linker refuses to join
// objects whose values differ (error LNK2038) rather than let a Debug host
// hand its containers to a Release build of the library.
#define OSTRA_FEATURE_MANAGER_TEXT_(x) #x
#define OSTRA_FEATURE_MANAGER_TEXT(x) OSTRA_FEATURE_MANAGER_TEXT_(x)
#if defined(_ITERATOR_DEBUG_LEVEL)
#pragma detect_mismatch("ostra_feature_manager_iterator_debug_level", \
                        OSTRA_FEATURE_MANAGER_TEXT(_ITERATOR_DEBUG_LEVEL))
#endif
#if defined(_DLL) && defined(_DEBUG)
#pragma detect_mismatch("ostra_feature_manager_runtime_library", "MDd_DynamicDebug")
#elif defined(_DLL)
#pragma detect_mismatch("ostra_feature_manager_runtime_library", "MD_DynamicRelease")
#elif defined(_DEBUG)
#pragma detect_mismatch("ostra_feature_manager_runtime_library", "MTd_StaticDebug")
#else
#pragma detect_mismatch("ostra_feature_manager_runtime_library", "MT_StaticRelease")
#endif
#endif

namespace ostra {

// One property of a feature: (name, value), both exactly as the configuration
// document wrote them after XML reference replacement.
typedef std::pair<std::string, std::string> FeatureProperty;

// The properties of one feature, in document order. Names may repeat.
typedef std::vector<FeatureProperty> FeaturePropertyList;

// InitFeatureManager returns 0 on success (or when a manager already exists)
// and one of these four-character codes on failure.
//
// 'PARM': the configuration was rejected: the file could not be opened or
// read, the stream was already in a failed state or could not be read, the
// XML is not well formed, its elements nest more than 256 levels deep, or a
// numeric character reference names NUL or lies above U+10FFFF.
const int kFeatureManagerErrParam = 0x5041524D;
// 'CANT': the manager could not be built for any other reason, such as
// memory exhaustion.
const int kFeatureManagerErrCant = 0x43414E54;

// The process-wide feature manager, as the host sees it. Obtain it with
// GetFeatureManager(); the library owns it and destroys it in
// DeinitFeatureManager(). Never delete it yourself.
//
// Threading: IsFeatureEnabled and GetFeatureProperties only read and may run
// concurrently with each other; SetFeatureEnabled must not overlap any other
// call on the manager.
//
// Feature paths are names joined by '/', such as "Tools/Ruler". They are
// compared byte for byte, case-sensitively, and never normalised:
// "Tools/Ruler/", "/Tools/Ruler" and "tools/ruler" name other features.
class OSTRA_FEATURE_MANAGER_EXPORT IFeatureManager {
 public:
  // The special members do nothing of their own; copying an interface copies
  // no state.
  IFeatureManager();
  IFeatureManager(const IFeatureManager& other);
  virtual ~IFeatureManager();
  IFeatureManager& operator=(const IFeatureManager& other);

  // Returns whether the feature named by `featurePath` is enabled.
  //
  // Precedence, first match wins: a manager initialised without any
  // configuration answers true for every path; a path on the built-in
  // always-on list is enabled; with option bit 0 set, a path on the built-in
  // suppressible list is disabled; an ancestor ("Tools" for "Tools/Ruler")
  // that is suppressed or stored as disabled disables the path; otherwise the
  // path's own stored state decides, and a path that nothing holds is
  // disabled.
  //
  //   IsFeatureEnabled("Tools/Ruler")    -> true when "Tools" is not disabled
  //                                         and "Tools/Ruler" is enabled
  //   IsFeatureEnabled("Unknown/Path")   -> false
  //   IsFeatureEnabled("")               -> false (unless no configuration)
  //
  // Never fails, never allocates, and never records the path.
  virtual bool IsFeatureEnabled(const std::string& featurePath) const = 0;

  // Records `enabled` as the state of `featurePath`. Enabling a path also
  // records each of its ancestors as enabled ("Print/Duplex" enables "Print");
  // disabling changes the path alone, which also disables everything below it.
  // The built-in lists still take precedence over what is recorded here.
  //
  // Throws std::bad_alloc when memory runs out; entries written before that
  // stay written.
  virtual void SetFeatureEnabled(const std::string& featurePath, bool enabled) = 0;

  // Replaces the contents of `properties` with the properties of
  // `featurePath` when that feature is enabled, and empties it otherwise.
  // The list is always emptied first, so a disabled feature and one without
  // properties both yield an empty list.
  //
  // Throws std::bad_alloc when memory runs out while copying.
  virtual void GetFeatureProperties(const std::string& featurePath,
                                    FeaturePropertyList& properties) const = 0;
};

// Builds the process-wide manager from the configuration document that
// `config` holds, read from its current position to its end (its skipws flag
// is cleared). The context strings are matched against the document's
// Enable/Disable rules; `options` bit 0 switches off the suppressible
// features.
//
// A good stream that yields no character at all means "no configuration":
// every feature then reads enabled. A stream that cannot be read is
// rejected with kFeatureManagerErrParam, never taken for an empty one: one
// already in a failed state, one whose first read fails (the stream then
// reports end of input with badbit set), and one whose buffer throws a
// standard exception later in the read. Memory exhaustion while the library
// reads or builds gives kFeatureManagerErrCant; the stream itself turns
// whatever its buffer throws in the first read into badbit, so that case
// gives kFeatureManagerErrParam whatever was thrown.
//
// In the document, a numeric character reference to NUL or above U+10FFFF
// rejects it, whatever the platform. Text that merely looks like one but
// names no number ("&#;", "&#x;", "&#1a;") stays exactly as written, as does
// an unknown named reference such as "&nbsp;".
//
// Returns 0 on success; kFeatureManagerErrParam when the document is
// rejected or cannot be read; kFeatureManagerErrCant for any other failure.
// On failure no manager exists afterwards. When a manager already exists
// (an earlier InitFeatureManager, or the default one that a
// GetFeatureManager() before any init built), returns 0 at once, reads
// nothing and leaves the stream untouched; that manager keeps answering.
// Never throws.
//
// Call it before any other thread uses the library.
OSTRA_FEATURE_MANAGER_EXPORT int InitFeatureManager(std::istream& config,
                                                    const std::string& platform,
                                                    const std::string& language,
                                                    const std::string& licensing, int options);

// As above, reading the document from the file at `configPath`. An empty
// path means "no configuration"; a file that cannot be opened or read (a
// directory, on every platform) gives kFeatureManagerErrParam. An empty
// file is a configuration without features. The file is read as bytes on
// every platform (no line-ending translation, no end-of-file character), so
// it gives the answers its bytes give through the stream form.
//
// On Windows `configPath` is in the process's ANSI code page, as for every
// narrow Windows file call: a UTF-8 name with a character outside that code
// page does not open. To open any Unicode name, either open the file
// yourself by its wide name and pass the stream form an std::ifstream (MSVC
// takes a wchar_t* name; with MinGW, read the file through _wfopen into an
// std::istringstream), or use the C interface, whose ostra_init_from_file
// takes UTF-8 on every platform.
OSTRA_FEATURE_MANAGER_EXPORT int InitFeatureManager(const std::string& configPath,
                                                    const std::string& platform,
                                                    const std::string& language,
                                                    const std::string& licensing, int options);

// Returns the process-wide manager, never null. Without a preceding
// successful InitFeatureManager it creates a manager that reads every
// feature disabled except the always-on ones; that creation throws
// std::bad_alloc when memory runs out, and the first call must not race
// another. The pointer stays valid until DeinitFeatureManager().
OSTRA_FEATURE_MANAGER_EXPORT IFeatureManager* GetFeatureManager();

// Destroys the process-wide manager, if any; every pointer obtained from
// GetFeatureManager() becomes invalid. Safe to call twice. Afterwards
// InitFeatureManager may build a new manager. Call it while no other thread
// uses the library.
OSTRA_FEATURE_MANAGER_EXPORT void DeinitFeatureManager();

}  // namespace ostra

#endif  // OSTRA_FEATURE_MANAGER_H_
