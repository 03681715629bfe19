/*
 * Reads font description text into commands and resolves the values they use. LoadDescriptor cuts
 * the file into command texts, ParseCommand turns each into a tree of single texts and nested
 * lists, and HandleCommand receives it. The Get methods and Dereference later replace names with
 * copies of the values in mDefines. Failure travels back as false, often with a message left in
 * mErrorText, and a failed command ends the load. Caps on file size, nesting and element count
 * bound the work.
 */
#include "engine/fonts/DescParser.h"

#include <algorithm>
#include <cctype>

#include "engine/util/Strings.h"
#include "platform/system/debug.h"
#include "platform/system/file.h"

namespace Plinth {

namespace {

// A define copies the values it names, so each define can multiply the size of the one before.
// Real descriptions hold character maps and glyph tables of a few thousand values at most.
constexpr size_t kMaxValueElements = size_t{1} << 16;

// Counts a value's elements and finds its deepest list, stopping once past the cap. Stored values
// are within the limits, so this recursion is shallow.
void Measure(const DataElement& element, int depth, size_t& count, int& deepest) {
    // The list itself counts as well as its items, and count carries on from the caller's total.
    // It may end just past the cap, which is how the caller learns of the excess.
    ++count;
    deepest = std::max(deepest, depth);
    if (!element.mIsList) return;
    for (const auto& item : static_cast<const ListDataElement&>(element).mItems) {
        if (count > kMaxValueElements) return;
        Measure(*item, depth + 1, count, deepest);
    }
}

bool ValueTooLarge(DescParser& parser) {
    platform::DebugOutput("Font description, line " + std::to_string(parser.mCurrentLine) +
                          ": a value beyond " + std::to_string(kMaxValueElements) + " elements or " +
                          std::to_string(DescParser::kMaxListDepth) + " levels\n");
    // ReportError returns false, so callers can pass this result straight on.
    return parser.ReportError("Value Too Large");
}

// Dereference's walk, counting the elements made so far and the depth reached.
bool DereferenceWithin(DescParser& parser, const ListDataElement& in, ListDataElement& out, int depth,
                       size_t& count) {
    out.mItems.clear();
    for (const auto& item : in.mItems) {
        if (item->mIsList) {
            // The outermost list is depth 0, so a nested one sits at depth + 1 and must stay below
            // kMaxListDepth. The test comes before the recursion and so limits the stack as well.
            if (++count > kMaxValueElements || depth + 1 >= DescParser::kMaxListDepth)
                return ValueTooLarge(parser);
            auto* child = new ListDataElement();
            // The child belongs to out before it is filled, so a failure further down leaks
            // nothing; out is then left partly filled.
            out.mItems.emplace_back(child);
            if (!DereferenceWithin(parser, static_cast<const ListDataElement&>(*item), *child, depth + 1,
                                   count))
                return false;
            continue;
        }
        const std::string& text = static_cast<const SingleDataElement&>(*item).mText;
        // Quoted text must be tested before IsValueStart, which also accepts quotes and would copy
        // the text with them still on. Text that is neither quoted nor numeric has to name a
        // define.
        if (!text.empty() && (text[0] == '\'' || text[0] == '"')) {
            ++count;
            out.mItems.emplace_back(new SingleDataElement(DescParser::Unquote(text)));
        } else if (DescParser::IsValueStart(text)) {
            ++count;
            out.mItems.emplace_back(new SingleDataElement(text));
        } else if (DataElement* value = parser.FindDefine(text)) {
            int deepest = 0;
            // The define is measured before it is cloned, so an oversized value is refused without
            // being allocated. For example, a pair doubled by each of sixteen further defines
            // would hold over 131072 elements, past the cap of 65536.
            Measure(*value, depth + 1, count, deepest);
            if (count > kMaxValueElements || deepest >= DescParser::kMaxListDepth)
                return ValueTooLarge(parser);
            // A clone keeps the result independent of mDefines. It is taken as stored: names
            // inside it are not looked up here.
            out.mItems.emplace_back(value->Clone());
        } else {
            return parser.ReportError("Unable to Dereference \"" + text + "\"");
        }
        if (count > kMaxValueElements) return ValueTooLarge(parser);
    }
    return true;
}

}  // namespace

// The items are held by unique_ptr, so a copy has to clone the whole tree.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
    for (const auto& item : other.mItems) mItems.emplace_back(item->Clone());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other) {
    if (this == &other) return *this;
    // The new items are complete before the old ones are released, so assigning from a list nested
    // inside this one also works.
    std::vector<std::unique_ptr<DataElement>> items;
    for (const auto& item : other.mItems) items.emplace_back(item->Clone());
    mItems = std::move(items);
    return *this;
}

bool DescParser::ReportError(const std::string& text) {
    mErrorText = text;
    return false;
}

// Names match in any letter case, because the key is the uppercase form. The pointer stays owned
// by mDefines and is null for an unknown name.
DataElement* DescParser::FindDefine(const std::string& name) {
    auto it = mDefines.find(UppercaseCopy(name));
    return it == mDefines.end() ? nullptr : it->second.get();
}

bool DescParser::ReadFileLimited(const std::string& fileName, std::string& out) {
    const size_t limit = kMaxFileSize;
    platform::NativeFile file;
    if (!file.Open(fileName, platform::FileAccess::Read, platform::FileCreation::OpenExisting, false))
        return false;
    char buffer[65536];
    for (;;) {
        int64_t got = file.Read(buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) return true;
        // Tested before appending, so out never exceeds the limit; a larger file fails instead of
        // being cut short.
        if (out.size() + size_t(got) > limit) return false;
        out.append(buffer, size_t(got));
    }
}

// Command ends are found outside quotes only. With the semicolon flag set, "Define A 'x;y'; #
// note" yields the single command "Define A 'x;y'", and the rest is skipped as a comment. A file
// that cannot be read returns false with mErrorText empty.
bool DescParser::LoadDescriptor(const std::string& fileName) {
    mErrorText.clear();
    std::string bytes;
    if (!ReadFileLimited(fileName, bytes)) return false;

    int lineCount = 0;
    bool single = false, dbl = false, escapeNext = false;
    bool skipping = true;  // at the start of a command or of a line
    mCurrentLine = 0;
    mCurrentCommand.clear();
    auto runCommand = [&]() {
        bool ok = true;
        if (!mCurrentCommand.empty()) ok = ParseCommand(mCurrentCommand);
        mCurrentCommand.clear();
        return ok;
    };
    auto append = [&](char c) {
        // The first character kept fixes the line number, so errors in a command spread over
        // several lines name the line where it starts.
        if (mCurrentCommand.empty()) mCurrentLine = lineCount + 1;
        mCurrentCommand += c;
    };

    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Dropping carriage returns makes both line-end styles read alike.
        if (c == '\r') continue;
        if (skipping && !escapeNext) {
            if (c == ' ' || c == '\t') continue;
            if (c == '\n') {
                ++lineCount;
                continue;
            }
            // A '#' starts a comment only at the start of a line or command; elsewhere it is
            // ordinary text. The scan stops on the newline, which the outer loop then steps over,
            // so the line is counted here.
            if (c == '#') {
                while (i < bytes.size() && bytes[i] != '\n') ++i;
                if (i < bytes.size()) ++lineCount;
                continue;
            }
            skipping = false;
        }
        if (c == '\n') {
            // The newline stays in the command as a separator for ParseList, so one command can
            // run over several lines.
            append(c);
            ++lineCount;
            skipping = true;
            escapeNext = false;
            continue;
        }
        // The character after a backslash is copied without being interpreted, so an escaped quote
        // does not end the string. The backslash is kept as well, because ParseList resolves it.
        if (escapeNext) {
            escapeNext = false;
            append(c);
            continue;
        }
        if ((single || dbl) && c == '\\') {
            escapeNext = true;
            append(c);
            continue;
        }
        if (c == '\'' && !dbl) {
            single = !single;
        } else if (c == '"' && !single) {
            // Without bit 1 of mFlags a semicolon is an ordinary character, and the whole file
            // runs as one command at the end.
            dbl = !dbl;
        } else if (c == ';' && !single && !dbl && (mFlags & 1)) {
            if (!runCommand()) return false;
            skipping = true;
            continue;
        }
        append(c);
    }
    // The last command needs no semicolon.
    return runCommand();
}

bool DescParser::ParseCommand(const std::string& text) {
    ListDataElement list;
    size_t pos = 0;
    if (!ParseList(text, list, false, pos)) return false;
    // Text with no items is accepted as nothing to do. Otherwise the first item must be a single
    // text, which HandleCommand can rely on.
    if (list.mItems.empty()) return true;
    if (list.mItems[0]->mIsList) return ReportError("Missing Command");
    return HandleCommand(list);
}

// "Define A (1, 2)" becomes the texts Define and A and a list of 1 and 2. Nested calls share pos,
// so the outer list continues right after the closing bracket. Quotes stay in the text, which
// later lets a string be told from a name.
bool DescParser::ParseList(const std::string& text, ListDataElement& list, bool insideList, size_t& pos,
                           int depth) {
    // Points into list, which owns the text; null means the next character starts a new item.
    SingleDataElement* token = nullptr;
    bool single = false, dbl = false;
    auto add = [&](char c) {
        if (!token) {
            token = new SingleDataElement();
            list.mItems.emplace_back(token);
        }
        token->mText += c;
    };
    while (pos < text.size()) {
        const char c = text[pos++];
        const bool quoted = single || dbl;
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == ',')) {
            token = nullptr;
        } else if (c == '\\') {
            // The backslash is dropped and the next character loses its special meaning, so a\,b
            // is one item, a,b.
            if (pos < text.size()) add(text[pos++]);
        } else if (c == '\'' && !dbl) {
            single = !single;
            add(c);
        } else if (c == '"' && !single) {
            dbl = !dbl;
            add(c);
        } else if (!quoted && c == '(') {
            // A list needs a separator after a text: "A (1)" is accepted, "A(1)" is not.
            if (token) return ReportError("Unexpected List Start");
            if (depth + 1 >= kMaxListDepth) return ReportError("Lists Nested Too Deeply");
            auto* child = new ListDataElement();
            list.mItems.emplace_back(child);
            if (!ParseList(text, *child, true, pos, depth + 1)) return false;
        } else if (!quoted && c == ')') {
            if (!insideList) return ReportError("Unexpected List End");
            return true;
        } else {
            add(c);
        }
    }
    // Reached only when the text runs out, so an open quote or list here was never closed.
    if (single) return ReportError("Unterminated Single Quotes");
    if (dbl) return ReportError("Unterminated Double Quotes");
    if (insideList) return ReportError("Unterminated List");
    return true;
}

bool DescParser::IsValueStart(const std::string& text) {
    if (text.empty()) return false;
    const char c = text[0];
    // The cast matters: isdigit is undefined for the negative values a plain char can hold. "-5"
    // counts as a value, "Main" as a name.
    return std::isdigit(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '+' || c == '-';
}

std::string DescParser::Unquote(const std::string& text) {
    if (text.empty() || (text[0] != '\'' && text[0] != '"')) return text;
    const char quote = text[0];
    std::string out;
    // A doubled quote stands for one: a quote is kept only after another.
    for (size_t i = 0; i < text.size(); ++i) {
        // 'it''s' becomes it's: the outer quotes and the first of the inner pair go, the second
        // stays. Quotes of the other kind are kept.
        if (text[i] == quote && !(i > 0 && text[i - 1] == quote)) continue;
        out += text[i];
    }
    return out;
}

// Gives text such as "(A, (1, 2))", with quotes left as stored; a null element gives an empty
// string.
std::string DescParser::DataToString(const DataElement* element) {
    if (!element) return "";
    if (!element->mIsList) return static_cast<const SingleDataElement*>(element)->mText;
    std::string out = "(";
    const auto& items = static_cast<const ListDataElement*>(element)->mItems;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += DataToString(items[i].get());
    }
    return out + ")";
}

// One count covers the whole result, nested lists included. out is cleared first, so it must not
// be the same list as in.
bool DescParser::Dereference(const ListDataElement& in, ListDataElement& out) {
    size_t count = 0;
    return DereferenceWithin(*this, in, out, 0, count);
}

// A list written in place has its names resolved, while a name yields a copy of the stored list.
// An unknown name or one that holds a single text returns false without setting an error.
bool DescParser::GetListValue(const DataElement* element, ListDataElement& out) {
    if (!element) return false;
    if (element->mIsList) return Dereference(static_cast<const ListDataElement&>(*element), out);
    DataElement* value = FindDefine(static_cast<const SingleDataElement&>(*element).mText);
    if (!value || !value->mIsList) return false;
    out = static_cast<const ListDataElement&>(*value);
    return true;
}

bool DescParser::GetStringValue(const DataElement* element, std::string& out) {
    if (!element || element->mIsList) return false;
    const std::string& text = static_cast<const SingleDataElement&>(*element).mText;
    if (DataElement* value = FindDefine(text)) {
        if (value->mIsList) return false;
        out = Unquote(static_cast<const SingleDataElement&>(*value).mText);
        return true;
    }
    // Text that names no define stands for itself, so an unknown name is not an error here.
    out = Unquote(text);
    return true;
}

bool DescParser::GetStringList(const DataElement* element, std::vector<std::string>& out) {
    out.clear();
    if (!element) return false;
    ListDataElement list;
    if (element->mIsList) {
        if (!Dereference(static_cast<const ListDataElement&>(*element), list)) return false;
    } else {
        const std::string& name = static_cast<const SingleDataElement&>(*element).mText;
        DataElement* value = FindDefine(name);
        if (!value) return ReportError("Unable to Dereference \"" + name + "\"");
        if (!value->mIsList) return false;
        // The stored list is copied as it is, without another pass through Dereference.
        list = static_cast<const ListDataElement&>(*value);
    }
    for (const auto& item : list.mItems) {
        if (item->mIsList) {
            // The result must be flat; a nested list fails the call and discards the texts
            // collected so far.
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElement&>(*item).mText);
    }
    return true;
}

namespace {

// Every text of the element's list through the parser; one that does not convert fails the call.
template <typename T, typename Parse>
bool ConvertList(DescParser& parser, const DataElement* element, std::vector<T>& out, Parse parse) {
    out.clear();
    std::vector<std::string> texts;
    if (!parser.GetStringList(element, texts)) return false;
    for (const auto& text : texts) {
        T value{};
        // Values converted before the failing text stay in out, so callers must check the return
        // value before using it.
        if (!parse(text, value)) return false;
        out.push_back(value);
    }
    return true;
}

}  // namespace

// Names are resolved before conversion: if Width is defined as 20, (1, Width) gives 1 and 20.
bool DescParser::GetIntList(const DataElement* element, std::vector<int>& out) {
    return ConvertList(*this, element, out, [](const std::string& t, int& v) { return ParseInteger(t, v); });
}

bool DescParser::GetDoubleList(const DataElement* element, std::vector<double>& out) {
    return ConvertList(*this, element, out,
                       [](const std::string& t, double& v) { return ParseDecimal(t, v); });
}

}  // namespace Plinth
