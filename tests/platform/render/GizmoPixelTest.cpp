// Editor shapes drawn over the main camera's picture, then forgotten.

#include "RenderTestFixture.h"
#include "platform/render/Gizmos.h"

// Queues a red sphere and a green line, then draws two frames. The first must show the sphere over
// the blue background and empty the records, so the second is plain blue again.
TEST_F(GLRenderTest, GizmosDrawOverTheMainCameraForOneFrame) {
    Camera* cam = MakeCamera({0, 0, -5}, Color(0, 0, 1));
    cam->gameObject()->SetTag("MainCamera");
    Gizmos::color = Color::red;
    Gizmos::DrawSphere(Vector3(0, 0, 0), 1.0f);
    // The sphere already queued keeps the red that was set when it was drawn.
    Gizmos::color = Color::green;
    Gizmos::DrawLine(Vector3(-10, 1.5f, 0), Vector3(10, 1.5f, 0));
    const ImageRGBA img = Frame();
    EXPECT_TRUE(PixelIs(img, kWidth / 2, kHeight / 2, Color(1, 0, 0)));
    EXPECT_TRUE(PixelIs(img, 5, 5, Color(0, 0, 1)));
    EXPECT_TRUE(Gizmos::records().empty());
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, Color(0, 0, 1)));
}
