#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Plinth {

// One parsed value of a description command: a text exactly as written, or a list.
class DataElement {
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    virtual ~DataElement() = default;
    virtual DataElement* Clone() const = 0;

    bool mIsList;
};

class SingleDataElement : public DataElement {
public:
    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(std::string text) : DataElement(false), mText(std::move(text)) {}
    DataElement* Clone() const override { return new SingleDataElement(mText); }

    std::string mText;
};

class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    DataElement* Clone() const override { return new ListDataElement(*this); }

    std::vector<std::unique_ptr<DataElement>> mItems;
};

// Reads a file of ";"-terminated commands, splits each into values, resolves defines and hands
// it to HandleCommand.
class DescParser {
public:
    // Lists nest at most this deep, so that a damaged file cannot exhaust the stack.
    static constexpr int kMaxListDepth = 64;
    // Description files are small; a larger one is refused rather than read into memory.
    static constexpr size_t kMaxFileSize = 16u << 20;

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    virtual bool ReportError(const std::string& text);
    virtual DataElement* FindDefine(const std::string& name);
    virtual bool HandleCommand(const ListDataElement& params) = 0;
    virtual ~DescParser() = default;

    bool LoadDescriptor(const std::string& fileName);
    bool ParseCommand(const std::string& text);
    bool ParseList(const std::string& text, ListDataElement& list, bool insideList, size_t& pos,
                   int depth = 0);

    // False when the file cannot be opened or is larger than kMaxFileSize.
    static bool ReadFileLimited(const std::string& fileName, std::string& out);
    static bool IsValueStart(const std::string& text);
    static std::string Unquote(const std::string& text);
    static std::string DataToString(const DataElement* element);

    bool Dereference(const ListDataElement& in, ListDataElement& out);
    bool GetListValue(const DataElement* element, ListDataElement& out);
    bool GetStringValue(const DataElement* element, std::string& out);
    bool GetStringList(const DataElement* element, std::vector<std::string>& out);
    bool GetIntList(const DataElement* element, std::vector<int>& out);
    bool GetDoubleList(const DataElement* element, std::vector<double>& out);

    int mFlags = 1;
    std::string mErrorText;
    int mCurrentLine = 0;
    std::string mCurrentCommand;
    std::map<std::string, std::unique_ptr<DataElement>> mDefines;
};

}  // namespace Plinth
