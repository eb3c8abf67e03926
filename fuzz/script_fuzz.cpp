// Scripts: the input is a compiled script, "script/fuzz.bin" of "data/Data2.dat". It is started
// in the main slot of a fresh owner of the scripting tests (the scenes' fixture on the recording
// backend, with the sub-screens the owner makes) and run for kFrames frames of the program's own
// system update, with the confirm, cancel and cursor keys going down now and then so that
// messages, choices and questions move on. The scenario player must end or keep running, never
// break.
#include "fuzz_support.h"
#include "graphics/fake_clock.h"
#include "graphics/texture_holders.h"
#include "platform/input/key_codes.h"
#include "scripting/script_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 40;

// The scripting tests' fixture, set up once (the glyph atlases and the sounds stay loaded); each
// input gets a new owner scene, a new progress record and the start-up cameras. The clock moves a
// millisecond at every reading, so that a run does not depend on the machine's speed and a
// script that loops without a yield gives up its frames after a few statements past the count
// (docs/scripting.md) instead of after 8 ms of real time.
class ScriptRun : public scripttest::ScriptFixture {
public:
    // The glyph atlases are held for the whole run, so that they are not decoded again for
    // every message window.
    ScriptRun()
    {
        SetUp();
        for (const char* atlas : { "font/font19.png", "font/font25.png" })
            FUZZ_CHECK(AcquireTexture(atlas));
    }

    void Run(const fuzz::Bytes& script)
    {
        log().ClearLogs(); // the backend's logs, which would grow for the whole run
        folder->write("data/Data2.dat",
            graphicstest::ArchiveBytes({ { "sys/frame01.png", graphicstest::SolidPng(8, 8, 0xFF00FF00) },
                { "script/fuzz.bin", script } }));
        NewOwner();
        GetProgressRecord().Reset();
        graphicstest::StartCameras();
        ScriptFixture::Run("fuzz");
        for (int frame = 0; frame < kFrames; ++frame)
            FrameWithKeys(frame);
        DestroyScenarioPlayers(owner->scripts);
    }

private:
    const graphicstest::FakeClock clock_ { 0, 1 };

    void TestBody() override { }

    // The fixture's archive, made once, with every picture but the glyph atlases made 8 x 8:
    // decoding pictures is the image target's work, and would take most of every run here.
    std::vector<graphicstest::Member> Members() const override
    {
        static const std::vector<graphicstest::Member> members = [this] {
            std::vector<graphicstest::Member> small = ScriptFixture::Members();
            for (graphicstest::Member& member : small)
                if (!member.first.starts_with("font/") && member.first.ends_with(".png"))
                    member.second = graphicstest::SolidPng(8, 8, 0xFF808080);
            return small;
        }();
        return members;
    }

    // A new owner in the place of the old one, where the fixture's script task finds it.
    void NewOwner()
    {
        std::destroy_at(owner.get());
        std::construct_at(owner.get());
        owner->currentCamera = &GetCameras()[1];
    }

    void FrameWithKeys(int frame)
    {
        using namespace plat::input;
        if (frame % 3 == 1)
            Frame({ kKeyZ });
        else if (frame % 7 == 3)
            Frame({ kKeyDown });
        else if (frame % 11 == 5)
            Frame({ kKeyX });
        else
            Frame();
    }
};

} // namespace

FUZZ_TARGET(fuzz::RunOnFixture<ScriptRun>)
