/*
 * Checks how the ordering table sorts registered drawables into lists, in which order it draws
 * them and which device states it sets up for them. The drawables write their ids to a global
 * vector or copy the device state while they are being drawn, and the tests compare that with what
 * they expect. The table and the cameras are shared by all tests, so probes take themselves out
 * when they die and camera 1 is set by the tests that depend on it.
 */
#include "graphics/camera.h"
#include "graphics/ordering_table.h"
#include "platform/gpu/recording_backend.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

std::vector<int> g_drawn;

// A drawable that records its draws.
class Probe : public cOt, public cBase {
public:
    explicit Probe(int id, int kind = 0, float distance = 0)
        : id(id)
    {
        drawListKind = kind;
        cameraDistance = distance;
    }
    // The table keeps a pointer to the probe, so a registered one has to leave before its memory
    // goes. A probe that never called Create still has the null registration and leaves the table
    // alone.
    ~Probe() override
    {
        if (registration == this)
            GetOrderingTable().Remove(this);
    }
    bool Create() { return GetOrderingTable().Register(this, registration, flags); }
    void Draw() override
    {
        // A probe whose drawn flag is cleared records nothing, even when the table calls it.
        if (flags & kDrawnFlag)
            g_drawn.push_back(id);
    }

    int id;
    cOt* registration = nullptr;
};

class OrderingTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The vector is global, so ids of the previous test would otherwise still be in it.
        g_drawn.clear();
        device = new gpu::Device(std::make_unique<gpu::RecordingBackend>(), gpu::PresentParams { 64, 64 }, 0);
    }
    void TearDown() override { device->Release(); }
    gpu::Device* device = nullptr;
};

TEST_F(OrderingTable, ListsByKindFarFirstInTheLastList)
{
    // Probes 2 and 3 are alone in lists 0 and 1. Kind 7 falls into the last list together with
    // kind 2, which is why 4 at distance 20 comes before 6 at 15 and 1 at 10. The NaN distance of
    // 5 compares false with everything, yet it must not upset the others, and it goes last.
    Probe a(1, 2, 10), b(2, 0), c(3, 1), d(4, 7, 20), e(5, 2, NAN), f(6, 2, 15);
    for (Probe* p : { &a, &b, &c, &d, &e, &f })
        ASSERT_TRUE(p->Create());
    GetOrderingTable().Draw(device);
    EXPECT_EQ(g_drawn, (std::vector<int> { 2, 3, 4, 6, 1, 5 }));
}

TEST_F(OrderingTable, RegistrationOnceAndRemovalByDestructor)
{
    // Held by pointer so that the test can choose the moment of destruction.
    auto p = std::make_unique<Probe>(1);
    Probe never(2);
    EXPECT_TRUE(p->Create());
    EXPECT_FALSE(p->Create());
    EXPECT_NE(p->flags & kDrawnFlag, 0u);
    // Registering is what sets the drawn flag; a probe that was only constructed has no flags.
    EXPECT_EQ(never.flags, 0u);
    GetOrderingTable().BuildLists();
    EXPECT_EQ(GetOrderingTable().List(0).size(), 1u);
    // Hiding is not removal: nothing is drawn, but the list still holds the probe afterwards.
    p->flags &= ~kDrawnFlag;
    GetOrderingTable().Draw(device);
    EXPECT_TRUE(g_drawn.empty());
    EXPECT_EQ(GetOrderingTable().List(0).size(), 1u);
    // Only the address is kept, to ask the table about it once the object is gone.
    const cOt* gone = p.get();
    p.reset();
    EXPECT_FALSE(GetOrderingTable().IsRegistered(gone));
    GetOrderingTable().BuildLists();
    EXPECT_TRUE(GetOrderingTable().List(0).empty());
}

// Copies the whole device state from inside the pass. Reading it after Draw would not do, because
// the pass puts states such as Lighting back.
class StateProbe : public Probe {
public:
    using Probe::Probe;
    void Draw() override { state = device->state(); }
    gpu::Device* device = nullptr;
    gpu::DeviceState state;
};

// Each state the pass sets starts from the opposite value, so that a state left out shows.
TEST_F(OrderingTable, ThePassSetsTheStatesOfThe3DScene)
{
    Camera* cameras = GetCameras();
    cameras[1].active = 1;
    cameras[1].view = dx::MatrixTranslation(1, 2, 3);
    cameras[1].projection = dx::MatrixTranslation(4, 5, 6);
    using gpu::RenderState;
    device->SetRenderState(RenderState::CullMode, gpu::kCullNone);
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->SetRenderState(RenderState::AlphaTestEnable, 1);
    device->SetRenderState(RenderState::Lighting, 0);
    StateProbe p(1);
    p.device = device;
    p.Create();
    GetOrderingTable().Draw(device);
    EXPECT_EQ(p.state.Get(RenderState::Ambient), 0xFFFFFFFFu);
    EXPECT_EQ(p.state.Get(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(p.state.Get(RenderState::DestBlend), gpu::kBlendInvSrcAlpha);
    EXPECT_EQ(p.state.Get(RenderState::AlphaTestEnable), 0u);
    EXPECT_EQ(p.state.Get(RenderState::CullMode), gpu::kCullCcw);
    EXPECT_EQ(p.state.Get(RenderState::ZEnable), 1u);
    EXPECT_EQ(p.state.Get(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(p.state.Get(RenderState::Lighting), 1u);
    EXPECT_EQ(p.state.Get(gpu::TextureStageState::ColorArg2), gpu::kTaDiffuse);
    EXPECT_TRUE(p.state.lightEnabled);
    // Row 3 of a translation matrix holds the offset, so m[3][1] is the y of camera 1: 2 for the
    // view and 5 for the projection.
    EXPECT_EQ(p.state.Get(gpu::TransformType::View).m[3][1], 2.0f);
    EXPECT_EQ(p.state.Get(gpu::TransformType::Projection).m[3][1], 5.0f);
    // Inside the pass Lighting was 1; afterwards the 0 set above is back.
    EXPECT_EQ(device->state().Get(RenderState::Lighting), 0u);
    // The cameras outlive the test, so camera 1 is switched off again.
    cameras[1].active = 0;
}

TEST_F(OrderingTable, AnInactiveCamera1LeavesTheDevicesTransforms)
{
    Camera* cameras = GetCameras();
    cameras[1].active = 0;
    cameras[1].view = dx::MatrixTranslation(1, 2, 3);
    cameras[1].projection = dx::MatrixTranslation(4, 5, 6);
    // The y values 7 and 8 differ from camera 1's 2 and 5, so a transform wrongly taken from the
    // camera would show.
    const dx::Matrix view = dx::MatrixTranslation(0, 7, 0);
    const dx::Matrix projection = dx::MatrixTranslation(0, 8, 0);
    device->SetTransform(gpu::TransformType::View, &view);
    device->SetTransform(gpu::TransformType::Projection, &projection);
    StateProbe p(1);
    p.device = device;
    p.Create();
    GetOrderingTable().Draw(device);
    EXPECT_EQ(p.state.Get(gpu::TransformType::View).m[3][1], 7.0f);
    EXPECT_EQ(p.state.Get(gpu::TransformType::Projection).m[3][1], 8.0f);
}

// Lists 0 and 1 keep the registry's order, ascending by address, whatever the order of
// registration.
TEST_F(OrderingTable, TheFirstTwoListsDrawInAddressOrder)
{
    // Vector elements lie side by side, so here ascending id means ascending address. All probes
    // are made before the first is registered, as the table's pointers would dangle if the vector
    // grew later.
    std::vector<Probe> probes;
    probes.reserve(8);
    for (int i = 0; i < 8; ++i)
        probes.emplace_back(i, i < 4 ? 0 : 1);
    for (int i : { 5, 2, 7, 0, 3, 6, 1, 4 })
        ASSERT_TRUE(probes[i].Create());
    GetOrderingTable().Draw(device);
    EXPECT_EQ(g_drawn, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
}

} // namespace
