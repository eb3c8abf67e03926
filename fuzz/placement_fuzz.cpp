// Map placement files: the input is the member "map/fuzz.dat" of "data/Data1.dat", next to the
// demo models and textures of the field tests. The field loads it as the load-map command does,
// in town and then in a quest (with a spawn list that gives enemy rows, rows outside the table,
// no row and a record that places nothing), and runs a few frames of the field and the effects
// over what it placed. Every model placed must stand at a finite place.
#include "content/enemy_table.h"
#include "fuzz_support.h"
#include "platform/os/crt_random.h"
#include "world/field_fixture.h"

#include <cmath>

namespace {

constexpr const char* kName = "map/fuzz.dat";
constexpr int kFrames = 3;

// The field tests' fixture, set up once: the models stay in the field's cache from one input to
// the next, as they do from one map load to the next.
class PlacementRun : public fieldtest::FieldFixture {
public:
    PlacementRun() { SetUp(); }

    void Run(const fuzz::Bytes& map)
    {
        log().ClearLogs(); // the backend's logs, which would grow for the whole run
        folder->write("data/Data1.dat",
            graphicstest::ArchiveBytes(
                graphicstest::WithStartupEffects(fieldtest::FieldMembers({ { kName, map } }))));
        GetProgressRecord().Reset();
        plat::CrtSrand(fieldtest::kSeed);
        LoadAndRun(false);
        field.spawnList = { { fieldtest::kPumpkinEnemy, 1 }, { -1, 0 }, { kEnemyRowCount, 0 }, { 0, -1 } };
        LoadAndRun(true);
        GetEffectList().Clear();
    }

private:
    void TestBody() override { }

    void LoadAndRun(bool quest)
    {
        Load(kName, quest);
        Frame(kFrames);
        for (const ObjectList* list : { &field.charaList, &field.mapList })
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(list->size()); ++i) {
                const dx::Vec4& p = static_cast<const cChara*>(GetListObject(*list, i))->position;
                FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            }
    }
};

} // namespace

FUZZ_TARGET(fuzz::RunOnFixture<PlacementRun>)
