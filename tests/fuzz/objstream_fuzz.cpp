// Object stream files: a header, then values, blocks, owned, shared and weak objects of a few
// registered classes. Anything but a stream failure escaping is a fault.
#include <sstream>

#include "fuzz/fuzz_target.h"
#include "zelvo/log.h"
#include "zelvo/stream_fixtures.h"

namespace {

namespace zs = zelvo::io::stream;
using namespace tests_stream;

zelvo::Factory<Point, 3> point_factory;
zelvo::Factory<Label, 3> label_factory;
zelvo::Factory<Node, 3> node_factory;

struct HeaderIn : zelvo::io::IStream {
    explicit HeaderIn(std::streambuf* buffer) {
        init(buffer);
        read_header();
    }
};

void ReadEverything(zelvo::io::IStream& in) {
    int32_t number = 0;
    bool flag = false;
    int64_t wide = 0;
    std::string text;
    in.read_int32(number);
    in.read_bool(flag);
    in.read_int64(wide);
    in.read_string(text);
    const zelvo::io::ObjectRef block = in.read_block_ref();
    if (block.object && !block.reference) zelvo::Allocator::release(block.object);
    auto owned = in.read_unique<Point>();
    auto label = in.read_unique<Label>();
    auto shared = zs::read_shared_ptr<Point>(in);
    auto tree = zs::read_shared_ptr<Node>(in);
    in.read_int32(number);
}

}  // namespace

KANDREL_FUZZ_TARGET(objstream) {
    static zelvo::LogSuppression quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    try {
        HeaderIn in(&buffer);
        ReadEverything(in);
    } catch (const zelvo::io::Failure&) {}
    return 0;
}
