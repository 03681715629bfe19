/*
 * Splits an XML file into tokens and checks that its elements nest properly. ReadNext asks
 * ReadToken for one token at a time; ReadToken passes text and tags byte by byte through
 * ReadMarkupByte, with TagScan holding the half-read state, and leaves comments and instructions
 * to their own loops. Two pieces of state link one token to the next: mSection, the path of open
 * elements that start tags extend and end tags shorten, and mPushBack, bytes to be read before the
 * file's own. OpenFile has to succeed first, as it resets both.
 */
#include "engine/resources/XMLParser.h"

#include "platform/system/debug.h"

#include <cctype>

namespace Plinth {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

bool IsBlank(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool EndsWith(const std::string& s, char c) { return !s.empty() && s.back() == c; }

}  // namespace

// Makes one pass from left to right and does not look at replaced text again: "&amp;lt;" gives
// "&lt;", not "<". An "&" with no ";" anywhere after it is kept as it stands.
std::string DecodeXMLEntities(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        const size_t semi = text.find(';', i);
        if (semi == std::string::npos) {
            out += c;
            ++i;
            continue;
        }
        const std::string name = text.substr(i + 1, semi - i - 1);
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name == "nbsp")
            out += ' ';
        else if (name == "cr")
            out += '\n';
        else
            out += '&';
        i = semi + 1;
    }
    return out;
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() = default;

bool XMLParser::OpenFile(const std::string& fileName) {
    mFile.Close();
    // Leftovers of the previous document (a pending end tag or "<") must not leak into this one.
    mPushBack.clear();
    // With the buffer marked empty, the next ReadFileByte fetches from the new file instead of
    // handing out bytes of the old one.
    mBufferPos = mBufferEnd = 0;
    if (!mFile.Open(fileName, platform::FileAccess::Read, platform::FileCreation::OpenExisting, false)) {
        mLine = 0;
        return Fail("Unable to open file " + fileName);
    }
    mFileName = fileName;
    mSection.clear();
    mDepth = 0;
    mLine = 1;
    mHasFailed = false;
    mErrorText.clear();
    return true;
}

bool XMLParser::FailAtLimit(const std::string& text) {
    platform::DebugOutput("XML file " + mFileName + ", line " + std::to_string(mLine) + ": " + text + "\n");
    return Fail(text);
}

bool XMLParser::Fail(const std::string& text) {
    mHasFailed = true;
    mErrorText = text;
    return false;
}

// Refills the buffer once it is used up. A failed read and the end of the file both give -1; bytes
// come back as 0 to 255, so 0xFF cannot be confused with it.
int XMLParser::ReadFileByte() {
    if (mBufferPos == mBufferEnd) {
        if (!mFile.IsOpen()) return -1;
        if (mBuffer.size() != kReadChunk) mBuffer.resize(kReadChunk);
        const int64_t n = mFile.Read(mBuffer.data(), static_cast<int64_t>(mBuffer.size()));
        if (n <= 0) return -1;
        mBufferPos = 0;
        mBufferEnd = static_cast<size_t>(n);
    }
    return mBuffer[mBufferPos++];
}

// Pushed-back bytes come before the file's and skip the CR LF folding, which applies to bytes
// fresh from the file.
int XMLParser::ReadByte() {
    int c;
    if (!mPushBack.empty()) {
        c = static_cast<unsigned char>(mPushBack.back());
        mPushBack.pop_back();
    } else {
        c = ReadFileByte();
        if (c == '\r') {
            // Text mode: a CR LF pair is one line feed; a lone CR stays.
            const int next = ReadFileByte();
            if (next == '\n')
                c = '\n';
            else if (next >= 0)
                --mBufferPos;  // the byte is still in the buffer
        }
    }
    if (c == '\n') ++mLine;
    return c;
}

// Stacks the bytes last to first, since ReadByte takes them from the end: "</a>" is stored as
// ">a/<".
void XMLParser::PushBack(const std::string& bytes) {
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) mPushBack.push_back(*it);
}

void XMLParser::AddAttribute(XMLToken& token, const std::string& name, const std::string& value) {
    token.attributes[name] = value;
}

// What a start tag's reader keeps from byte to byte: the attribute being read and the quoting.
struct XMLParser::TagScan {
    std::string attrName;
    std::string attrValue;
    // Set when the tag closes, to the attribute that may have caught the closing "/".
    std::string lastAttrName;
    bool inQuotes = false;
    // A blank was seen but not yet acted on. The next byte kept decides what it separates, so
    // blanks at the end of a text or tag vanish.
    bool pendingBlank = false;
    bool inAttributes = false;
    bool inValue = false;
    // Lets an empty value count as complete: in a="" b="1" only the quotes show that a has its
    // value.
    bool valueWasQuoted = false;
};

bool XMLParser::ReadNext(XMLToken& token) {
    for (;;) {
        token.kind = XMLToken::None;
        token.section = mSection;
        token.value.clear();
        token.body.clear();
        token.attributes.clear();
        if (!ReadToken(token)) return false;
        // Decoded only now, after the tag has been matched against mSection: the path and the
        // comparison of end tags use the undecoded names.
        token.value = DecodeXMLEntities(token.value);
        if (token.kind != XMLToken::Comment) return true;
    }
}

bool XMLParser::ReadToken(XMLToken& token) {
    TagScan scan;
    bool complete = false;
    while (!complete) {
        // A tag turns into a comment or an instruction on its first bytes; those read to their end.
        if (token.kind == XMLToken::Comment) return ReadComment(token);
        if (token.kind == XMLToken::Instruction) return ReadInstruction(token);
        const int c = ReadByte();
        // Blanks between tokens leave the kind at None, so the file may end after them; a text or
        // tag cut short is an error.
        if (c < 0) return token.kind == XMLToken::None ? false : Fail("Unexpected End of File");
        if (!ReadMarkupByte(token, scan, c, complete)) return false;
    }
    return true;
}

// The "<!--" and the blank after it are already consumed. Quotes and "<" mean nothing here; the
// body grows until it ends in "-->", and those three bytes are cut off.
bool XMLParser::ReadComment(XMLToken& token) {
    std::string& b = token.body;
    for (;;) {
        const int c = ReadByte();
        if (c < 0) return Fail("Unexpected End of File");
        b += static_cast<char>(c);
        if (c == '>' && b.size() >= 3 && b[b.size() - 2] == '-' && b[b.size() - 3] == '-') {
            b.resize(b.size() - 3);
            return true;
        }
    }
}

// The blank that ends the target goes into the body, which from then on is not empty and takes the
// remaining bytes: "<?run now?>" gives the value "run" and the body " now". Without a body, "?>"
// is cut from the value.
bool XMLParser::ReadInstruction(XMLToken& token) {
    for (;;) {
        const int c = ReadByte();
        if (c < 0) return Fail("Unexpected End of File");
        // The target runs to the first blank; the rest is the body.
        std::string& s = (token.body.empty() && !IsBlank(c)) ? token.value : token.body;
        s += static_cast<char>(c);
        if (c == '>' && s.size() >= 2 && s[s.size() - 2] == '?') {
            s.resize(s.size() - 2);
            return true;
        }
    }
}

// One byte of text, a start tag or an end tag. False on an error; `complete` once the token ends.
bool XMLParser::ReadMarkupByte(XMLToken& token, TagScan& scan, int c, bool& complete) {
    const char ch = static_cast<char>(c);
    bool append = false;
    // Quotes count in text as well as in tags, and between them "<", ">" and blanks are plain
    // bytes. The marks themselves stay in text but are dropped from tags.
    if (ch == '"') {
        scan.inQuotes = !scan.inQuotes;
        if (!scan.inQuotes) scan.valueWasQuoted = true;
        append = token.kind == XMLToken::None || token.kind == XMLToken::Text;
    } else if (scan.inQuotes) {
        append = true;
    } else if (ch == '<') {
        if (token.kind == XMLToken::Text) {
            // This "<" ends the text but belongs to the next token, so it goes back to be read
            // again.
            mPushBack.push_back(ch);
            complete = true;
        } else if (token.kind == XMLToken::None) {
            token.kind = XMLToken::StartTag;
        } else {
            return Fail("Unexpected '<'");
        }
    } else if (ch == '>') {
        complete = true;
        if (token.kind == XMLToken::StartTag) return CloseStartTag(token, scan);
        if (token.kind == XMLToken::EndTag) return CloseEndTag(token);
        return Fail("Unexpected '>'");
    } else if (ch == '/' && token.kind == XMLToken::StartTag && token.value.empty()) {
        // Applies only while the name is empty. A later "/" is kept like other bytes until
        // CloseStartTag deals with it.
        token.kind = XMLToken::EndTag;
    } else if (ch == '?' && token.kind == XMLToken::StartTag && token.value.empty()) {
        token.kind = XMLToken::Instruction;
    } else if (IsBlank(c)) {
        if (!token.value.empty()) scan.pendingBlank = true;
        if (token.kind == XMLToken::StartTag && token.value == "!--") token.kind = XMLToken::Comment;
    } else if (c <= 0x20) {
        return Fail("Illegal Character");
    } else {
        append = true;
    }
    if (append) AppendMarkupByte(token, scan, ch);
    return true;
}

void XMLParser::AppendMarkupByte(XMLToken& token, TagScan& scan, char ch) {
    if (token.kind == XMLToken::None) token.kind = XMLToken::Text;
    if (token.kind == XMLToken::Text || token.kind == XMLToken::EndTag) {
        // A run of blanks between words shrinks to one space, however long it was and whether or
        // not it held line feeds.
        if (scan.pendingBlank) {
            token.value += ' ';
            scan.pendingBlank = false;
        }
        token.value += ch;
        return;
    }
    // Start tag: the name, then attributes separated by blanks.
    if (scan.pendingBlank) {
        if (!scan.inAttributes) {
            scan.inAttributes = true;
            scan.inValue = false;
        } else if ((scan.inValue && (!scan.attrValue.empty() || scan.valueWasQuoted)) ||
                   (!scan.inValue && ch != '=')) {
            // The attribute before the blank is finished only if it has its value or no "="
            // follows. In a = "1" b the blanks around "=" therefore change nothing, and the one
            // before b stores a as "1".
            AddAttribute(token, DecodeXMLEntities(scan.attrName), DecodeXMLEntities(scan.attrValue));
            scan.attrName.clear();
            scan.attrValue.clear();
            scan.lastAttrName.clear();
            scan.inValue = false;
        }
        scan.pendingBlank = false;
    }
    if (!scan.inAttributes) {
        token.value += ch;
    } else if (ch == '=' && !scan.inQuotes) {
        scan.inValue = true;
        scan.valueWasQuoted = false;
    } else if (scan.inValue) {
        scan.attrValue += ch;
    } else {
        scan.attrName += ch;
    }
}

// A "/" before ">" has by now been collected with whatever came last: <br/> leaves the name "br/",
// <img id=a/> the value "a/", and <br /> an attribute named "/". In these forms the slash is taken
// off or left unstored, and the element counts as self-closing.
bool XMLParser::CloseStartTag(XMLToken& token, TagScan& scan) {
    bool selfClosing = false;
    if (scan.attrName == "/") {
        selfClosing = true;
    } else {
        if (!scan.attrName.empty()) {
            const std::string name = DecodeXMLEntities(scan.attrName);
            scan.lastAttrName = name;
            AddAttribute(token, name, DecodeXMLEntities(scan.attrValue));
        }
        if (scan.lastAttrName.empty()) {
            if (EndsWith(token.value, '/')) {
                token.value.pop_back();
                selfClosing = true;
            }
        } else {
            std::string& last = token.attributes[scan.lastAttrName];
            if (EndsWith(last, '/')) {
                // Already decoded when it was added; decoding again would read "&amp;lt;" as "<".
                last.pop_back();
                selfClosing = true;
            }
        }
    }
    // For <br/> the bytes "</br>" are read next as if the file held them, so CloseEndTag undoes
    // the path and depth added below.
    if (selfClosing) PushBack("</" + token.value + ">");
    // Every token carries a copy of the path: bounding the path keeps that copy small however
    // deep a hostile file nests.
    if (++mDepth > kMaxDepth || mSection.size() + 1 + token.value.size() > kMaxPathBytes)
        return FailAtLimit("Elements Nested Too Deeply");
    if (!mSection.empty()) mSection += '/';
    mSection += token.value;
    return true;
}

// With mSection at "a/b", "</b>" matches the last part and leaves "a"; "</a>" then leaves the path
// empty, and a further end tag is an error.
bool XMLParser::CloseEndTag(XMLToken& token) {
    const size_t p = mSection.rfind('/');
    if (p == std::string::npos && mSection.empty()) return Fail("Unexpected End");
    const std::string last = p == std::string::npos ? mSection : mSection.substr(p + 1);
    if (last != token.value) return Fail("End '" + token.value + "' Doesn't Match Start '" + last + "'");
    mSection.resize(p == std::string::npos ? 0 : p);
    --mDepth;
    return true;
}

}  // namespace Plinth
