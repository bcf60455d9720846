#include "check/well_formed.h"

#include <algorithm>
#include <cstring>

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace ostra_features {
namespace {

// An element the parser has read the start tag of and not yet closed: its
// name, and the offset in the text just past its start tag, or the line
// the parser was at there when the offset is not known.
struct OpenElement {
  std::string name;
  std::size_t offsetAfter = std::string::npos;
  unsigned lineAfter = 0;
};

// The parse's own state, which the SAX callbacks reach through the parser
// context's _private.
struct ParseState {
  const std::string* text = nullptr;
  // The document's entities, each declared again with empty content, so
  // that a reference is known but expands to nothing: the parser then does
  // no expansion whose size a document could multiply (the huge-input
  // option lifts the parser's own bounds on it).
  xmlDocPtr entities = nullptr;
  std::set<std::string> declaredEntities;
  std::vector<Finding> findings;
  // The elements open at the parser's position, for saying where a
  // document that stops early stops.
  std::vector<OpenElement> open;
  bool sawElement = false;
  unsigned lastErrorLine = 0;
  // Where the text ends, once an error needs it.
  bool endKnown = false;
  Position end;
};

const Position& EndOfText(ParseState& state) {
  if (!state.endKnown) state.end = EndOf(*state.text);
  state.endKnown = true;
  return state.end;
}

ParseState& StateOf(void* context) {
  return *static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// One diagnostic is one line: the parser's messages end with a line break
// and some hold one inside ("... indicate encoding !\nBytes: 0xDC ...").
std::string MessageOf(const xmlError& error) {
  std::string message = error.message != nullptr ? error.message : "not well-formed";
  std::replace(message.begin(), message.end(), '\n', ' ');
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message;
}

constexpr char kMark[] = "\xEF\xBB\xBF";

// Where a byte-order mark stands past the start of the text and before
// its first element, which every XML reader takes for text before the root
// element; npos for none. A mark at the very start is the document's own.
std::size_t StrayMarkOffset(const std::string& text) {
  const std::size_t from = text.compare(0, 3, kMark) == 0 ? 3 : 1;
  const std::size_t mark = text.find(kMark, from);
  if (mark == std::string::npos) return mark;
  for (std::size_t at = text.find('<'); at < mark; at = text.find('<', at + 1)) {
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (next != '?' && next != '!') return std::string::npos;  // an element before it
  }
  return mark;
}

// The line of the '<' of `element`'s start tag, which may stand lines above
// the end of the tag, where the parser hands the element over.
unsigned StartLineOf(const OpenElement& element, const std::string& text) {
  std::size_t after = element.offsetAfter;
  if (after == std::string::npos) {
    // Where the parser converted the text, only the line is known: the
    // start tag ends on it, so it begins at the last such '<' up to its end
    // (names are ASCII in any encoding the parser reads as bytes).
    after = 0;
    for (unsigned line = 1; line <= element.lineAfter && after < text.size(); ++line) {
      after = NextLineBreak(text, after, text.size()) + 1;
    }
  }
  const std::size_t at = text.rfind("<" + element.name, after);
  return at == std::string::npos ? element.lineAfter : PositionCounter(text).At(at).line;
}

// The message for an early end of the document: the parser's own ("Extra
// content at the end of the document") names the opposite of the cause.
std::string EndMessage(const ParseState& state, const std::string& parserMessage) {
  const std::size_t mark = state.sawElement ? std::string::npos : StrayMarkOffset(*state.text);
  if (mark == 3) {
    return "the document starts with a second byte-order mark (U+FEFF), which is text before "
           "the root element to every XML reader: remove it";
  }
  if (mark != std::string::npos) {
    return "a byte-order mark (U+FEFF) past the start of the document, which is text before "
           "the root element to every XML reader: remove it";
  }
  if (!state.sawElement) return "the document holds no element";
  if (state.open.empty()) return parserMessage;
  const OpenElement& innermost = state.open.back();
  return "the document ends inside the element <" + innermost.name + "> opened at line " +
         std::to_string(StartLineOf(innermost, *state.text));
}

void Collect(void* context, xmlErrorPtr error) {
  if (error == nullptr || error->level < XML_ERR_ERROR) return;
  if (error->code == XML_ERR_UNDECLARED_ENTITY) return;
  ParseState& state = StateOf(context);
  std::string message = MessageOf(*error);
  // What the parser says at the end of the text is said at the end of it.
  const bool ended =
      (error->code == XML_ERR_DOCUMENT_END || error->code == XML_ERR_DOCUMENT_EMPTY ||
       error->code == XML_ERR_TAG_NOT_FINISHED) &&
      (!state.sawElement || !state.open.empty());
  if (ended) message = EndMessage(state, message);
  Position position{error->line > 0 ? static_cast<unsigned>(error->line) : 0,
                    error->int2 > 0 ? static_cast<unsigned>(error->int2) : 0};
  if (ended) {
    const std::size_t mark = state.sawElement ? std::string::npos : StrayMarkOffset(*state.text);
    position = mark != std::string::npos ? PositionCounter(*state.text).At(mark) : EndOfText(state);
  } else if (position.line > EndOfText(state).line) {
    // The parser counts a line after the text's last line break, where
    // an editor shows none: what it finds there, it finds at the end.
    position = EndOfText(state);
  }
  // After a fault the parser's recovery often trips over the rest of the
  // same line ("attributes construct error", "Couldn't find end of Start
  // Tag"): the first error of a line says what is wrong there.
  if (!ended && position.line != 0 && position.line == state.lastErrorLine) return;
  if (!ended) state.lastErrorLine = position.line;
  state.findings.push_back({position, rules::kNotWellFormed, "", message});
}

void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                  int, const xmlChar**, int, int, const xmlChar**) {
  ParseState& state = StateOf(context);
  std::string name = reinterpret_cast<const char*>(localName);
  if (prefix != nullptr) name = reinterpret_cast<const char*>(prefix) + (":" + name);
  state.sawElement = true;
  OpenElement element{std::move(name), std::string::npos,
                      static_cast<unsigned>(xmlSAX2GetLineNumber(context))};
  // In the document's own input, read as UTF-8 without conversion, the
  // parser's count of what it consumed is an offset in the text.
  const xmlParserCtxtPtr parser = static_cast<xmlParserCtxtPtr>(context);
  const xmlParserInputPtr input = parser->input;
  if (parser->inputNr == 1 && input != nullptr && input->buf != nullptr &&
      input->buf->encoder == nullptr) {
    element.offsetAfter = input->consumed + static_cast<std::size_t>(input->cur - input->base);
  }
  state.open.push_back(std::move(element));
}

void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  ParseState& state = StateOf(context);
  if (!state.open.empty()) state.open.pop_back();
}

void DeclareEntity(void* context, const xmlChar* name, int type, const xmlChar*, const xmlChar*,
                   xmlChar*) {
  ParseState& state = StateOf(context);
  if (state.entities == nullptr || name == nullptr) return;
  // The first declaration of a name is the one that counts.
  const bool parameter =
      type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
  if (parameter ? xmlGetParameterEntity(state.entities, name) != nullptr
                : xmlGetDocEntity(state.entities, name) != nullptr) {
    return;
  }
  const int declaredType = parameter ? XML_INTERNAL_PARAMETER_ENTITY : XML_INTERNAL_GENERAL_ENTITY;
  xmlAddDocEntity(state.entities, name, declaredType, nullptr, nullptr,
                  reinterpret_cast<const xmlChar*>(""));
  if (!parameter && type != XML_EXTERNAL_GENERAL_UNPARSED_ENTITY) {
    state.declaredEntities.insert(reinterpret_cast<const char*>(name));
  }
}

xmlEntityPtr GetEntity(void* context, const xmlChar* name) {
  const ParseState& state = StateOf(context);
  xmlEntityPtr predefined = xmlGetPredefinedEntity(name);
  if (predefined != nullptr) return predefined;
  return state.entities == nullptr ? nullptr : xmlGetDocEntity(state.entities, name);
}

xmlEntityPtr GetParameterEntity(void* context, const xmlChar* name) {
  const ParseState& state = StateOf(context);
  return state.entities == nullptr ? nullptr : xmlGetParameterEntity(state.entities, name);
}

// A handler that hears the errors, the element nesting and the DTD's
// entity declarations (so that a declared entity is no error), and builds
// no element or text node.
xmlSAXHandler Handler() {
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.initialized = XML_SAX2_MAGIC;
  handler.serror = Collect;
  handler.startElementNs = StartElement;
  handler.endElementNs = EndElement;
  handler.entityDecl = DeclareEntity;
  handler.getEntity = GetEntity;
  handler.getParameterEntity = GetParameterEntity;
  return handler;
}

// The text handed to the parser in pieces, so that a document of any size
// is read whole: the parser's own memory input takes an int for its size.
struct TextSource {
  const std::string* text = nullptr;
  std::size_t offset = 0;
};

int ReadPiece(void* context, char* buffer, int length) {
  TextSource& source = *static_cast<TextSource*>(context);
  const std::size_t size =
      std::min(static_cast<std::size_t>(length), source.text->size() - source.offset);
  std::memcpy(buffer, source.text->data() + source.offset, size);
  // The parser counts lines at '\n' only; a line end of CR alone, which
  // XML reads as '\n' too, is handed over as one so that its lines are
  // the document's.
  for (std::size_t at = 0; at < size; ++at) {
    at = NextLineBreak(*source.text, source.offset + at, source.offset + size) - source.offset;
    if (at < size) buffer[at] = '\n';
  }
  source.offset += size;
  return static_cast<int>(size);
}

int ClosePiece(void*) { return 0; }

}  // namespace

StrictReading ReadStrictly(const std::string& text) {
  ParseState state;
  state.text = &text;
  state.entities = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (state.entities != nullptr) xmlCreateIntSubset(state.entities, nullptr, nullptr, nullptr);
  xmlSAXHandler handler = Handler();
  TextSource source{&text, 0};
  // The pulling parser, which recovers after a start tag it cannot read
  // where the pushing one stops, so that every fault is found in one run.
  xmlParserCtxtPtr parser = xmlCreateIOParserCtxt(&handler, nullptr, ReadPiece, ClosePiece, &source,
                                                  XML_CHAR_ENCODING_NONE);
  if (parser == nullptr) {
    xmlFreeDoc(state.entities);
    return {};
  }
  // Without user data the callbacks get the context itself, whose
  // _private holds the state.
  parser->_private = &state;
  // HUGE lifts the limits on the size of a document and of a single text
  // node, which a document the library loads may exceed; RECOVER goes on
  // after an error so that every error is reported in one run.
  xmlCtxtUseOptions(parser,
                    XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_RECOVER);
  xmlParseDocument(parser);
  StrictReading reading;
  reading.declaredEntities = std::move(state.declaredEntities);
  if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
  xmlFreeParserCtxt(parser);
  if (state.entities != nullptr) xmlFreeDoc(state.entities);
  reading.findings = std::move(state.findings);
  return reading;
}

std::vector<Finding> WellFormednessFindings(const std::string& text) {
  return ReadStrictly(text).findings;
}

}  // namespace ostra_features
