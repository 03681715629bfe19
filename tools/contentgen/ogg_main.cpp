// Writes the options screen's music preview as Ogg Vorbis. A program of its own: the engine
// links the integer Vorbis decoder, whose symbols share their names with the encoder's library.
#include <cstdio>
#include <fstream>
#include <string>

#include "ogg_writer.h"
#include "synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: contentgen_ogg OUTPUT.ogg\n");
        return 2;
    }
    const std::string bytes = contentgen::OggVorbisFile(contentgen::PreviewTune(), contentgen::kSampleRate);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return !bytes.empty() && out ? 0 : 1;
}
