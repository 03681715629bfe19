// The command line as the application reads it. Options that would end the process (an unknown
// name) are left out; every known one acts as it does in the program.
#include "engine/app/PlinthAppBase.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/working_folder.h"
#include "platform/system/command_line.h"

namespace {

class CommandLineApp : public Plinth::PlinthAppBase {
public:
    void HandleCommandLineOption(const std::string& name, const std::string& value) override {
        static const char* const kKnown[] = {"-play",   "-recnum",   "-playnum",
                                             "-record", "-demofile", "-screensaver"};
        for (const char* known : kKnown)
            if (name == known) PlinthAppBase::HandleCommandLineOption(name, value);
    }
    using PlinthAppBase::ReadCommandLine;
};

}  // namespace

KANDREL_FUZZ_TARGET(cmdline) {
    // Demo files named on the line are made relative to the working folder.
    const kandrel::fuzz::WorkingFolder in_scratch(kandrel::fuzz::ScratchFolder());
    platform::SetProcessCommandLine(std::string(reinterpret_cast<const char*>(data), size));
    CommandLineApp app;
    app.ReadCommandLine();
    return 0;
}
