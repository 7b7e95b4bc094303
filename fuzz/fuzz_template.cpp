// Templates are content files anyone can edit: whatever the bytes, parsing, building the copy
// (as an object and as a scene), running a frame of it and destroying it must not crash.
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/TextAsset.h"
#include "platform/core/Transform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One field of every kind, so the fuzzer reaches every reader of field values.
class FuzzFields : public Component {
public:
    enum class Mode : uint8_t { A, B };
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Mode mode = Mode::A;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion q;
    Color c;
    Rect r;
    std::vector<int> il;
    std::vector<float> fl;
    std::vector<std::string> sl;
    std::vector<bool> bl;
    std::vector<Vector2> v2l;
    std::vector<Vector3> v3l;
    std::vector<Color> cl;
    Ref<GameObject> go;
    Ref<Transform> t;
    std::vector<Ref<Component>> refs;
    std::shared_ptr<TextAsset> text;
    std::vector<std::shared_ptr<TextAsset>> texts;
    MethodBinding click;
    std::vector<MethodBinding> clicks;

    // Calls its bindings once, as a button would.
    void Start() override {
        click.Invoke();
        for (const MethodBinding& m : clicks)
            m.Invoke();
    }
    void Ping() {}
    void Flag(bool) {}
    void Count(int n) { i += n; }
    void Scale(float x) { f *= x; }
    void Name(const std::string& n) { s = n; }

    static void Reflect(Reflector& r) {
        r.Field("b", &FuzzFields::b);
        r.Field("i", &FuzzFields::i);
        r.Field("f", &FuzzFields::f);
        r.Field("s", &FuzzFields::s);
        r.Field("mode", &FuzzFields::mode);
        r.Field("v2", &FuzzFields::v2);
        r.Field("v3", &FuzzFields::v3);
        r.Field("v4", &FuzzFields::v4);
        r.Field("q", &FuzzFields::q);
        r.Field("c", &FuzzFields::c);
        r.Field("r", &FuzzFields::r);
        r.Field("il", &FuzzFields::il);
        r.Field("fl", &FuzzFields::fl);
        r.Field("sl", &FuzzFields::sl);
        r.Field("bl", &FuzzFields::bl);
        r.Field("v2l", &FuzzFields::v2l);
        r.Field("v3l", &FuzzFields::v3l);
        r.Field("cl", &FuzzFields::cl);
        r.Field("go", &FuzzFields::go);
        r.Field("t", &FuzzFields::t);
        r.Field("refs", &FuzzFields::refs);
        r.Field("text", &FuzzFields::text);
        r.Field("texts", &FuzzFields::texts);
        r.Field("click", &FuzzFields::click);
        r.Field("clicks", &FuzzFields::clicks);
        r.Method("Ping", &FuzzFields::Ping);
        r.Method("Flag", &FuzzFields::Flag);
        r.Method("Count", &FuzzFields::Count);
        r.Method("Scale", &FuzzFields::Scale);
        r.Method("Name", &FuzzFields::Name);
    }
};

// A derived type, so fields found through a registered base are reached too.
class FuzzChild : public FuzzFields {
public:
    Ref<FuzzFields> parentFields;
    static void Reflect(Reflector& r) {
        r.Base("FuzzFields");
        r.Field("parentFields", &FuzzChild::parentFields);
    }
};

bool Setup() {
    Debug::SetEchoToStderr(false);
    ComponentRegistry::Register<FuzzFields>("FuzzFields");
    ComponentRegistry::Register<FuzzChild>("FuzzChild");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Setup();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto tpl = Template::Parse(text, "fuzz.json");
    if (!tpl)
        return 0;

    EngineOptions options;
    options.openLogFile = false;
    Engine engine(options);
    if (GameObject* go = Instantiate(tpl)) {
        engine.RunFrames(1);
        Destroy(go);
        engine.RunFrames(1);
    }
    // The same bytes read as a scene file.
    BuildScene(*tpl, *engine.activeScene());
    engine.RunFrames(1);
    Debug::ClearLines();
    return 0;
}
