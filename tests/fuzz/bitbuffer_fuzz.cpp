// The bit buffer's readers over any bytes: the first bytes choose a sequence of reads, the rest
// is the buffer.
#include "engine/util/Buffer.h"
#include "fuzz/fuzz_target.h"

KANDREL_FUZZ_TARGET(bitbuffer) {
    const size_t script = size < 16 ? size : 16;
    Plinth::Buffer buffer;
    buffer.AssignBytes(data + script, static_cast<int>(size - script));
    char raw[64];
    for (size_t i = 0; i < script; ++i) {
        const uint8_t step = data[i];
        switch (step % 8) {
            case 0: buffer.ReadUInt8(); break;
            case 1: buffer.ReadBits(step / 8 % 33, (step & 0x80) != 0); break;
            case 2: buffer.ReadFlag(); break;
            case 3: buffer.ReadInt32(); break;
            case 4: buffer.ReadRaw(raw, step / 8 % 65); break;
            case 5: buffer.ReadText(); break;
            case 6: buffer.SetReadPosition(buffer.ReadPosition() - step / 8); break;
            default: buffer.WriteBits(step, step / 8 % 33); break;
        }
    }
    buffer.IsReadDone();
    return 0;
}
