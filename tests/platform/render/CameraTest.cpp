// Camera maths and bookkeeping, headless.

#include "RenderTestFixture.h"

#include "platform/core/Screen.h"

// Checks the camera's conversions between world, viewport and screen space, the lookups
// Camera::main and Camera::allCameras, and renderer bounds. Screen size is set before any
// conversion because aspect and pixel positions derive from it. Expected numbers follow from
// simple set-ups, such as a camera at the origin or a quarter turn. Nothing is drawn; results are
// read straight after each change.
TEST_F(HeadlessRenderTest, ScreenAndWorldPointsRoundTrip) {
    Screen::SetSize(1280, 720);
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition({3, 1, -10});
    go->transform()->SetEulerAngles({20, -35, 0});
    auto* cam = go->AddComponent<Camera>();
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        for (const Vector3& p : {Vector3(0, 0, 0), Vector3(2, -1, 4), Vector3(-3, 2, 1)}) {
            // The z of a screen point is its distance along the view direction. The way back needs
            // it, since x and y alone only give a ray.
            const Vector3 s = cam->WorldToScreenPoint(p);
            const Vector3 back = cam->ScreenToWorldPoint(s);
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
            EXPECT_NEAR(back.z, p.z, 1e-3f);
        }
    }
    // The point straight ahead is the centre of the screen at its distance.
    cam->orthographic = false;
    const Vector3 ahead = go->transform()->position() + go->transform()->forward() * 7;
    const Vector3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 640, 1e-2f);
    EXPECT_NEAR(s.y, 360, 1e-2f);
    EXPECT_NEAR(s.z, 7, 1e-4f);
}

TEST_F(HeadlessRenderTest, ViewportEdgesMatchTheFieldOfViewAndSize) {
    Screen::SetSize(800, 400);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->fieldOfView = 90; // half-height = distance
    const Vector3 topRight = cam->ViewportToWorldPoint({1, 1, 10});
    EXPECT_NEAR(topRight.y, 10, 1e-3f);
    EXPECT_NEAR(topRight.x, 20, 1e-3f); // aspect 2
    cam->orthographic = true;
    cam->orthographicSize = 5;
    // In orthographic view the depth does not spread the corners: half-height is 5 and half-width
    // 5 * 2 = 10 at z = 3 as at any other depth.
    const Vector3 bottomLeft = cam->ViewportToWorldPoint({0, 0, 3});
    EXPECT_NEAR(bottomLeft.x, -10, 1e-3f);
    EXPECT_NEAR(bottomLeft.y, -5, 1e-3f);
    EXPECT_NEAR(bottomLeft.z, 3, 1e-3f);
    // A half-width viewport halves the aspect.
    cam->rect = Rect(0.5f, 0, 0.5f, 1);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
    EXPECT_EQ(cam->pixelRect(), Rect(400, 0, 400, 400));
    // A point on the camera's axis falls in the middle of its own rect, not of the screen: 400 +
    // 400 / 2 = 600.
    EXPECT_NEAR(cam->WorldToScreenPoint(Vector3(0, 0, 1)).x, 600, 1e-3f);
}

TEST_F(HeadlessRenderTest, MainCameraAndAllCameras) {
    // With no camera in the scene main is null; the later checks also rely on starting from none.
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* a = GameObject::Create("A");
    auto* camA = a->AddComponent<Camera>();
    GameObject* b = GameObject::Create("B");
    b->SetTag("MainCamera");
    auto* camB = b->AddComponent<Camera>();
    // The first camera has no tag, so it is not chosen although it was created earlier.
    EXPECT_EQ(Camera::main(), camB);
    EXPECT_EQ(Camera::allCameras().size(), 2u);
    // Disabling the component and deactivating its object both hide the camera, and undoing either
    // brings it back without setting the tag again.
    camB->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    camB->SetEnabled(true);
    b->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    b->SetActive(true);
    EXPECT_EQ(Camera::main(), camB);
    DestroyImmediate(b);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{camA});
}

TEST_F(HeadlessRenderTest, RendererBoundsFollowTheTransform) {
    GameObject* go = GameObject::Create("Cube");
    go->AddComponent<MeshFilter>()->mesh = PrimitiveMesh::Cube();
    auto* r = go->AddComponent<MeshRenderer>();
    go->transform()->SetPosition({0, 5, 0});
    go->transform()->SetLocalScale({2, 1, 4});
    EXPECT_EQ(r->bounds().center, Vector3(0, 5, 0));
    // Extents are half sizes: a unit cube scaled by (2, 1, 4) reaches 1, 0.5 and 2 from its
    // centre.
    EXPECT_EQ(r->bounds().extents, Vector3(1, 0.5f, 2));
    go->transform()->SetEulerAngles({0, 90, 0}); // x and z swap
    EXPECT_EQ(r->bounds().extents, Vector3(2, 0.5f, 1));
    EXPECT_EQ(Renderer::enabledRenderers().size(), 1u);
}
