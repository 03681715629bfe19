#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/system/file.h"

namespace Plinth {

// One token of the engine's small XML language.
struct XMLToken {
    enum Kind { None = 0, StartTag = 1, EndTag = 2, Text = 3, Instruction = 4, Comment = 5 };

    int32_t kind = None;
    // The parser's element path when the token began: for a start tag its parent's path, for an
    // end tag the path that still includes the element it closes.
    std::string section;
    // Tag name, text or instruction target; entities decoded.
    std::string value;
    // Rest of an instruction after its target, or a comment's text; not decoded.
    std::string body;
    std::map<std::string, std::string> attributes;
};

// Replaces &lt; &gt; &amp; &quot; &apos; &nbsp; &cr; by their bytes; any other &name; by "&".
std::string DecodeXMLEntities(const std::string& text);

// Streaming reader: one token per ReadNext, comments dropped, end tags checked against the
// open elements. Bytes are opaque (no character set); CR LF pairs read as LF.
class XMLParser {
public:
    // Real documents nest a handful of levels with short names.
    static constexpr int kMaxDepth = 256;
    static constexpr size_t kMaxPathBytes = 4096;
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    bool OpenFile(const std::string& fileName);
    // False at the end of the file between tokens (HasFailed() stays false) or on an error.
    bool ReadNext(XMLToken& token);

    std::string ErrorText() const { return mErrorText; }
    std::string FileName() const { return mFileName; }
    int32_t Line() const { return mLine; }
    bool HasFailed() const { return mHasFailed; }

    // An existing name gets the new value.
    static void AddAttribute(XMLToken& token, const std::string& name, const std::string& value);

private:
    int ReadByte();  // -1 at the end of the file
    int ReadFileByte();
    void PushBack(const std::string& bytes);
    bool Fail(const std::string& text);
    bool FailAtLimit(const std::string& text);  // logged as well: a file beyond what content needs

    // One reader per token kind; text and tags share the byte reader below.
    struct TagScan;
    bool ReadToken(XMLToken& token);
    bool ReadComment(XMLToken& token);
    bool ReadInstruction(XMLToken& token);
    bool ReadMarkupByte(XMLToken& token, TagScan& scan, int c, bool& complete);
    static void AppendMarkupByte(XMLToken& token, TagScan& scan, char ch);
    bool CloseStartTag(XMLToken& token, TagScan& scan);
    bool CloseEndTag(XMLToken& token);

    std::string mFileName;
    std::string mErrorText;
    int32_t mLine = 0;
    platform::NativeFile mFile;
    bool mHasFailed = false;
    std::vector<char> mPushBack;  // read from its end
    std::string mSection;
    int mDepth = 0;

    std::vector<unsigned char> mBuffer;
    size_t mBufferPos = 0;
    size_t mBufferEnd = 0;
};

}  // namespace Plinth
