// Editor shapes drawn over the main camera's picture, then forgotten.

#include "RenderTestFixture.h"
#include "platform/render/Gizmos.h"

// Checks editor shapes by reading back pixels and draw counts. Shapes recorded by the static
// Gizmos calls show in the next frame over the MainCamera picture, and that frame empties the
// records, so a shape must be drawn again for each frame that should show it.
TEST_F(GLRenderTest, GizmosDrawOverTheMainCameraForOneFrame) {
    Camera* cam = MakeCamera({0, 0, -5}, Color(0, 0, 1));
    cam->gameObject()->SetTag("MainCamera");
    Gizmos::color = Color::red;
    Gizmos::DrawSphere(Vector3(0, 0, 0), 1.0f);
    Gizmos::color = Color::green;
    Gizmos::DrawLine(Vector3(-10, 1.5f, 0), Vector3(10, 1.5f, 0));
    const ImageRGBA img = Frame();
    EXPECT_TRUE(PixelIs(img, kWidth / 2, kHeight / 2, Color(1, 0, 0)));
    EXPECT_TRUE(PixelIs(img, 5, 5, Color(0, 0, 1)));
    EXPECT_TRUE(Gizmos::records().empty());
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, Color(0, 0, 1)));

    // Thousands of vertex markers cost the draws of one: a single instanced draw.
    Gizmos::color = Color::red;
    // One sphere alone sets the baseline draw count, including whatever else the frame draws.
    Gizmos::DrawSphere(Vector3(0, 1.0f, 0), 0.3f);
    Frame();
    const int one = render->lastFrameStats().drawCalls;
    Gizmos::color = Color::green;
    // Centres run from x = -3 to 2.9985 (-3 + 0.0015 * 3999), below the red sphere.
    for (int i = 0; i < 4000; ++i)
        Gizmos::DrawSphere(Vector3(-3.0f + 0.0015f * static_cast<float>(i), -1.0f, 0), 0.05f);
    // A second colour in the same frame must not add a draw.
    Gizmos::color = Color::red;
    Gizmos::DrawSphere(Vector3(0, 1.0f, 0), 0.3f);
    const ImageRGBA many = Frame();
    EXPECT_EQ(render->lastFrameStats().drawCalls, one);
    int green = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            green += PixelIs(many, x, y, Color(0, 1, 0));
    EXPECT_GT(green, kWidth / 2) << "a row of green markers across the picture";
}
