/*
 * Checks the debug drawing calls by recording immediate-mode output instead of rendering it. The
 * fixture makes a camera, which carries the drawer; Debug calls queue lines or quads there, and
 * RenderFrame turns the queue into GL batches that the tests read back as vertices. World steps
 * stand for frames that pass without a render. The last two tests build their own world, since
 * they need a camera prepared differently or none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "core/camera/cameraman.h"
#include "core/debug/debug.h"
#include "core/debug/gl_drawer.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/gl.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

namespace {

using Pelmora::Core::Debug;
using Pelmora::Core::GLDrawer;
using platform::Color;
using platform::GL;

// A camera with a drawer, and the immediate-mode drawing recorded as a renderer would take it.
struct DebugDrawingTest : ::testing::Test {
    rolvand::testing::TestWorld world;
    platform::SceneObject* cameraObject = nullptr;

    // The camera has to exist before drawing is switched on, because the drawer sits on a camera
    // and without one Debug::Drawer() stays null. Recording is a static switch that would outlast
    // the test, which is why TearDown turns it off.
    void SetUp() override
    {
        Debug::SetLogEnabled(true);
        cameraObject = &platform::SceneObject::Create("camera");
        cameraObject->AddComponent<platform::Camera>();
        Debug::SetGLEnabled(true);
        GL::SetRecording(true);
        GL::Clear();
    }
    void TearDown() override { GL::SetRecording(false); }

    // Draws the queued lines as the camera's post-render hook does; returns the frame's batches.
    std::vector<GL::Batch> RenderFrame()
    {
        GL::Clear();
        Debug::Drawer()->Draw();
        std::vector<GL::Batch> nonEmpty;
        for (const GL::Batch& b : GL::Batches())
            if (b.count > 0)
                nonEmpty.push_back(b);
        return nonEmpty;
    }
    // A batch holds an index range into GL::Vertices(), so read it before the next RenderFrame,
    // which clears the recording first.
    std::vector<glm::vec3> Positions(const GL::Batch& b) const
    {
        std::vector<glm::vec3> out;
        for (std::uint32_t i = 0; i < b.count; ++i)
            out.push_back(GL::Vertices()[b.first + i].position);
        return out;
    }
};

TEST_F(DebugDrawingTest, LineIsDrawnBlackInTheNextFrameOnlyAndOnTopUnlessDepthIsAskedFor)
{
    ASSERT_NE(Debug::Drawer(), nullptr);
    EXPECT_EQ(&Debug::Drawer()->Owner(), cameraObject);
    Debug::DrawLine({0, 0, 0}, {1, 2, 3}, true);
    auto batches = RenderFrame();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].mode, GL::LINES);
    EXPECT_FALSE(batches[0].depthTest);
    EXPECT_EQ(Positions(batches[0]), (std::vector<glm::vec3>{{0, 0, 0}, {1, 2, 3}}));
    EXPECT_EQ(GL::Vertices()[batches[0].first].color, Color::Black());
    EXPECT_TRUE(RenderFrame().empty()) << "a line asked for once is drawn once";

    Debug::Drawer()->UseDepth = true;
    Debug::DrawLine({0, 0, 0}, {1, 0, 0}, Color(1, 0, 0), true);
    batches = RenderFrame();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0].depthTest);
    EXPECT_EQ(GL::Vertices()[batches[0].first].color, Color(1, 0, 0));
}

// Drawing and logging both need the call's own flag and the global switch. Turning drawing off
// must leave the drawer in place, so that turning it on again finds it instead of adding a second.
TEST_F(DebugDrawingTest, SwitchesDropDrawingAndLoggingButKeepTheDrawer)
{
    Debug::DrawLine({0, 0, 0}, {1, 0, 0}, false);
    EXPECT_TRUE(RenderFrame().empty());

    GLDrawer* drawer = Debug::Drawer();
    Debug::SetGLEnabled(false);
    Debug::DrawLine({0, 0, 0}, {1, 0, 0}, true);
    Debug::DrawWireCube({0, 0, 0}, {1, 1, 1}, Color::White(), true);
    EXPECT_EQ(Debug::Drawer(), drawer);
    EXPECT_TRUE(RenderFrame().empty());
    Debug::SetGLEnabled(true);
    EXPECT_EQ(Debug::Drawer(), drawer);
    EXPECT_EQ(cameraObject->GetComponents<GLDrawer>().size(), 1u) << "no second drawer";

    Debug::Log("heard", true);
    Debug::Log("not asked", false);
    Debug::SetLogEnabled(false);
    Debug::Log("silenced", true);
    EXPECT_TRUE(world.Log().Contains("heard"));
    EXPECT_FALSE(world.Log().Contains("not asked"));
    EXPECT_FALSE(world.Log().Contains("silenced"));
}

TEST_F(DebugDrawingTest, WireCubeQueuesItsTwelveEdges)
{
    Debug::DrawWireCube({0, 0, 0}, {1, 1, 1}, Color(0, 1, 0), true);
    auto batches = RenderFrame();
    ASSERT_EQ(batches.size(), 1u);
    const auto v = Positions(batches[0]);
    ASSERT_EQ(v.size(), 24u);
    std::set<std::pair<std::vector<float>, std::vector<float>>> edges;
    for (std::size_t i = 0; i < v.size(); i += 2) {
        for (const glm::vec3& p : {v[i], v[i + 1]})
            for (int a = 0; a < 3; ++a)
                EXPECT_FLOAT_EQ(std::abs(p[a]), 0.5f);
        EXPECT_FLOAT_EQ(glm::distance(v[i], v[i + 1]), 1.0f) << "an edge joins neighbouring corners";
        std::vector<float> a{v[i].x, v[i].y, v[i].z}, b{v[i + 1].x, v[i + 1].y, v[i + 1].z};
        // minmax puts the two ends in a fixed order, so an edge drawn as a-b and again as b-a
        // becomes one entry. Twelve entries from 24 vertices then mean that no edge is repeated.
        edges.insert(std::minmax(a, b));
    }
    EXPECT_EQ(edges.size(), 12u) << "every edge once";
}

TEST_F(DebugDrawingTest, ThickHorizontalLineIsAFlatStripTwiceItsThicknessWide)
{
    Debug::DrawLine({0, 1, 0}, {0, 1, 4}, 0.1f, true);
    Debug::DrawLine({0, 0, 0}, {1, 0, 0}, 1.0f, true);  // a quad entry of thickness 1 still makes a quad
    Debug::DrawLine({5, 0, 0}, {5, 0, 1}, Color::White(), 0.5f, true);
    auto batches = RenderFrame();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].mode, GL::QUADS);
    const auto v = Positions(batches[0]);
    ASSERT_EQ(v.size(), 12u) << "three whole quads";
    // Vertices come four to a quad: 0 to 1 runs across the line, 1 to 2 along it. Thickness 0.1
    // gives a width of 0.2 and 0.5 a width of 1; the third quad starts at vertex 2 × 4 = 8.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(v[i].y, 1.0f);
    EXPECT_NEAR(glm::distance(v[0], v[1]), 0.2f, 1e-6f);
    EXPECT_NEAR(glm::distance(v[1], v[2]), 4.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(v[8], v[9]), 1.0f, 1e-6f) << "the third quad is not shifted by the second";
    EXPECT_EQ(GL::Vertices()[batches[0].first + 8].color, Color::White());
}

TEST_F(DebugDrawingTest, ASecondDrawerRemovesOnlyItselfAndSaysSo)
{
    platform::SceneObject& other = platform::SceneObject::Create("other camera");
    other.AddComponent<platform::Camera>();
    // Refs are used because the next step destroys the second drawer, and a Ref to something
    // destroyed reads as false. Until then the drawer still exists, but disabled.
    platform::Ref<platform::SceneObject> otherRef = &other;
    platform::Ref<GLDrawer> second = &other.AddComponent<GLDrawer>();
    EXPECT_FALSE(second->Enabled()) << "out of play at once";
    EXPECT_EQ(GLDrawer::Instance(), Debug::Drawer());
    EXPECT_TRUE(world.Log().Contains("GLDrawer: a drawer already lives on 'camera'"));
    world.Step();
    EXPECT_FALSE(second);
    ASSERT_TRUE(otherRef) << "the camera it sat on stays";
    EXPECT_TRUE(otherRef->ActiveSelf());
    EXPECT_NE(Debug::Drawer(), nullptr);
}

// If nothing were dropped, 100 frames would leave 100 lines and 100 quads. The counts are 1 and
// not 0 after the last step, because that frame's drawing must remain for a render that may still
// follow.
TEST_F(DebugDrawingTest, ARunThatNeverRendersKeepsAtMostOneFrameOfLines)
{
    for (int frame = 0; frame < 100; ++frame) {
        Debug::DrawLine({0, 0, 0}, {1, 0, 0}, true);
        Debug::DrawLine({0, 0, 0}, {1, 0, 0}, 0.1f, true);
        world.Step();  // headless: the camera never renders
    }
    EXPECT_EQ(Debug::Drawer()->QueuedLines(), 1u);
    EXPECT_EQ(Debug::Drawer()->QueuedQuads(), 1u);
    EXPECT_EQ(RenderFrame().size(), 2u) << "this frame's lines still reach a render";
}

TEST(DebugDrawing, TheCameraRigTakesOverADrawerPlacedByHandOnItsCamera)
{
    rolvand::testing::TestWorld world;
    platform::SceneObject& camera = platform::SceneObject::Create("Main Camera");
    // Kept inactive while it is put together, so that the rig comes into play with the placed
    // drawer already beside it and has to adopt that one.
    camera.SetActive(false);
    camera.AddComponent<platform::Camera>();
    GLDrawer& placed = camera.AddComponent<GLDrawer>();
    camera.AddComponent<Pelmora::Core::Cameraman>();
    platform::Ref<platform::SceneObject> cameraRef = &camera;
    camera.SetActive(true);
    world.Step();
    ASSERT_TRUE(cameraRef) << "the camera object survives";
    EXPECT_TRUE(cameraRef->ActiveSelf());
    EXPECT_EQ(Debug::Drawer(), &placed);
    EXPECT_EQ(camera.GetComponents<GLDrawer>().size(), 1u);
}

// The two drawing calls have no expectation after them: what is tested is that they return
// although there is no drawer to queue on.
TEST(DebugDrawing, WithoutACameraNoDrawerIsMadeAndDrawingIsDropped)
{
    rolvand::testing::TestWorld world;
    Debug::SetGLEnabled(true);
    EXPECT_EQ(Debug::Drawer(), nullptr);
    Debug::DrawLine({0, 0, 0}, {1, 0, 0}, true);
    Debug::DrawWireCube({0, 0, 0}, {1, 1, 1}, Color::White(), true);
}

}  // namespace
