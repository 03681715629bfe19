#include "engine/resources/XMLParser.h"

#include "platform/system/debug.h"

#include <cctype>

namespace Plinth {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

bool IsBlank(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool EndsWith(const std::string& s, char c) { return !s.empty() && s.back() == c; }

}  // namespace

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

void XMLParser::PushBack(const std::string& bytes) {
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) mPushBack.push_back(*it);
}

void XMLParser::AddAttribute(XMLToken& token, const std::string& name, const std::string& value) {
    token.attributes[name] = value;
}

bool XMLParser::ReadNext(XMLToken& token) {
    for (;;) {
        token.kind = XMLToken::None;
        token.section = mSection;
        token.value.clear();
        token.body.clear();
        token.attributes.clear();

        std::string attrName;
        std::string attrValue;
        std::string lastAttrName;
        bool inQuotes = false;
        bool pendingBlank = false;
        bool inAttributes = false;
        bool inValue = false;
        bool valueWasQuoted = false;
        bool complete = false;

        while (!complete) {
            const int c = ReadByte();
            if (c < 0) {
                if (token.kind == XMLToken::None) return false;
                return Fail("Unexpected End of File");
            }
            const char ch = static_cast<char>(c);

            if (token.kind == XMLToken::Comment) {
                std::string& b = token.body;
                b += ch;
                if (ch == '>' && b.size() >= 3 && b[b.size() - 2] == '-' && b[b.size() - 3] == '-') {
                    b.resize(b.size() - 3);
                    complete = true;
                }
                continue;
            }
            if (token.kind == XMLToken::Instruction) {
                std::string& s = (token.body.empty() && !IsBlank(c)) ? token.value : token.body;
                s += ch;
                if (ch == '>' && s.size() >= 2 && s[s.size() - 2] == '?') {
                    s.resize(s.size() - 2);
                    complete = true;
                }
                continue;
            }

            bool append = false;
            if (ch == '"') {
                inQuotes = !inQuotes;
                if (!inQuotes) valueWasQuoted = true;
                append = token.kind == XMLToken::None || token.kind == XMLToken::Text;
            } else if (inQuotes) {
                append = true;
            } else if (ch == '<') {
                if (token.kind == XMLToken::Text) {
                    mPushBack.push_back(ch);
                    complete = true;
                } else if (token.kind == XMLToken::None) {
                    token.kind = XMLToken::StartTag;
                } else {
                    return Fail("Unexpected '<'");
                }
            } else if (ch == '>') {
                if (token.kind == XMLToken::StartTag) {
                    // From here on the flag marks a self-closing element.
                    bool selfClosing = false;
                    if (attrName == "/") {
                        selfClosing = true;
                    } else {
                        if (!attrName.empty()) {
                            const std::string name = DecodeXMLEntities(attrName);
                            lastAttrName = name;
                            AddAttribute(token, name, DecodeXMLEntities(attrValue));
                            attrName.clear();
                            attrValue.clear();
                        }
                        if (lastAttrName.empty()) {
                            if (EndsWith(token.value, '/')) {
                                token.value.pop_back();
                                selfClosing = true;
                            }
                        } else {
                            std::string& last = token.attributes[lastAttrName];
                            if (EndsWith(last, '/')) {
                                // Already decoded when it was added; decoding again would read
                                // "&amp;lt;" as "<".
                                last.pop_back();
                                selfClosing = true;
                            }
                        }
                    }
                    if (selfClosing) {
                        PushBack("</" + token.value + ">");
                        attrName.clear();
                    }
                    // Every token carries a copy of the path: bounding the path keeps that copy
                    // small however deep a hostile file nests.
                    if (++mDepth > kMaxDepth || mSection.size() + 1 + token.value.size() > kMaxPathBytes)
                        return FailAtLimit("Elements Nested Too Deeply");
                    if (!mSection.empty()) mSection += '/';
                    mSection += token.value;
                    complete = true;
                } else if (token.kind == XMLToken::EndTag) {
                    const size_t p = mSection.rfind('/');
                    if (p == std::string::npos && mSection.empty()) return Fail("Unexpected End");
                    const std::string last = p == std::string::npos ? mSection : mSection.substr(p + 1);
                    if (last != token.value) {
                        return Fail("End '" + token.value + "' Doesn't Match Start '" + last + "'");
                    }
                    mSection.resize(p == std::string::npos ? 0 : p);
                    --mDepth;
                    complete = true;
                } else {
                    return Fail("Unexpected '>'");
                }
            } else if (ch == '/' && token.kind == XMLToken::StartTag && token.value.empty()) {
                token.kind = XMLToken::EndTag;
            } else if (ch == '?' && token.kind == XMLToken::StartTag && token.value.empty()) {
                token.kind = XMLToken::Instruction;
            } else if (IsBlank(c)) {
                if (!token.value.empty()) pendingBlank = true;
                if (token.kind == XMLToken::StartTag && token.value == "!--") token.kind = XMLToken::Comment;
            } else if (c <= 0x20) {
                return Fail("Illegal Character");
            } else {
                append = true;
            }

            if (!append) continue;
            if (token.kind == XMLToken::None) token.kind = XMLToken::Text;
            if (token.kind == XMLToken::Text || token.kind == XMLToken::EndTag) {
                if (pendingBlank) {
                    token.value += ' ';
                    pendingBlank = false;
                }
                token.value += ch;
                continue;
            }
            // Start tag: the name, then attributes separated by blanks.
            if (pendingBlank) {
                if (!inAttributes) {
                    inAttributes = true;
                    inValue = false;
                } else if ((inValue && (!attrValue.empty() || valueWasQuoted)) || (!inValue && ch != '=')) {
                    AddAttribute(token, DecodeXMLEntities(attrName), DecodeXMLEntities(attrValue));
                    attrName.clear();
                    attrValue.clear();
                    lastAttrName.clear();
                    inValue = false;
                }
                pendingBlank = false;
            }
            if (inAttributes) {
                if (ch == '=' && !inQuotes) {
                    inValue = true;
                    valueWasQuoted = false;
                } else if (inValue) {
                    attrValue += ch;
                } else {
                    attrName += ch;
                }
            } else {
                token.value += ch;
            }
        }

        token.value = DecodeXMLEntities(token.value);
        if (token.kind != XMLToken::Comment) return true;
    }
}

}  // namespace Plinth
