#include "zelvo/atomic_save.h"

#include <sstream>

#include "platform/system/file.h"

namespace zelvo::io {

namespace {

// An object stream over a string, with the header a file stream writes on open.
class StringOStream : public OStream {
public:
    StringOStream() {
        init(&buffer_);
        write_header();
    }
    ~StringOStream() override { release_maps(); }
    std::string bytes() const { return buffer_.str(); }

private:
    std::stringbuf buffer_{std::ios_base::out | std::ios_base::binary};
};

}  // namespace

bool save_atomically(const std::string& path, const std::function<void(OStream&)>& write) {
    StringOStream out;
    write(out);
    // A stream without an exception mask reports its failure here instead.
    if (!out.good()) return false;
    return platform::WriteFileAtomically(path, out.bytes());
}

}  // namespace zelvo::io
