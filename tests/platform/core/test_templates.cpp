// Templates: every field kind from JSON, references re-pointed per copy, nested templates with
// overrides, method bindings, and bad content reported once without stopping the build.
#include "CoreFixture.h"

#include "platform/core/ContentError.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"

#include <cstdint>

namespace {

// A component with a field of each kind that the tests set from JSON. The Templates fixture
// registers it by name, a template then asks for it with "type": "FieldProbe", and the tests read
// the public members back from the built object. The initial values matter as much as the types:
// when a value is refused, the tests expect the field to still hold what is written here.
class FieldProbe : public Component {
public:
    // The one-byte underlying type is what the range test leans on: 300 stored in a uint8_t would
    // wrap to 44, so it has to be reported instead, with mode left at Off.
    enum class Mode : uint8_t { Off, Slow, Fast };
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Mode mode = Mode::Off;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    // Both are quaternions in memory; they differ in how the JSON spells them. q is given as a
    // quaternion and euler as degrees, and the test expects the same 90 degree turn about z from
    // both.
    Quaternion q, euler;
    Color c, c3;
    Rect r;
    std::vector<int> il;
    std::vector<float> fl;
    std::vector<std::string> sl;
    // std::vector<bool> packs its elements and hands out proxies instead of bool references, so
    // list code that works for int or float does not automatically work for this one.
    std::vector<bool> bl;
    std::vector<Vector2> v2l;
    std::vector<Vector3> v3l;
    std::vector<Color> cl;
    Ref<GameObject> go;
    // Because the element type is the Component base, one list can mix kinds: the test finds this
    // FieldProbe, an empty entry and a Transform in it.
    std::vector<Ref<Component>> refs;
    std::shared_ptr<TextAsset> text;
    std::vector<std::shared_ptr<TextAsset>> texts;
    MethodBinding click;
    std::vector<MethodBinding> clicks;
    int count = 0; // sizes something: a tighter range

    // Ties each JSON key to a member. The key given here is also the name that error messages
    // show, as in "components[0].i", so renaming one changes both the content format and the
    // expected log lines. A member added above needs its own line here before a template can set
    // it.
    static void Reflect(Reflector& r) {
        // Range narrows what the field accepts beyond what its type allows: 2147483647 fits an
        // int, but here it is reported as outside 0..100 and count stays 0.
        r.Field("count", &FieldProbe::count).Range(0, 100);
        r.Field("b", &FieldProbe::b);
        r.Field("i", &FieldProbe::i);
        r.Field("f", &FieldProbe::f);
        r.Field("s", &FieldProbe::s);
        r.Field("mode", &FieldProbe::mode);
        r.Field("v2", &FieldProbe::v2);
        r.Field("v3", &FieldProbe::v3);
        r.Field("v4", &FieldProbe::v4);
        r.Field("q", &FieldProbe::q);
        r.Field("euler", &FieldProbe::euler);
        r.Field("c", &FieldProbe::c);
        r.Field("c3", &FieldProbe::c3);
        r.Field("r", &FieldProbe::r);
        r.Field("il", &FieldProbe::il);
        r.Field("fl", &FieldProbe::fl);
        r.Field("sl", &FieldProbe::sl);
        r.Field("bl", &FieldProbe::bl);
        r.Field("v2l", &FieldProbe::v2l);
        r.Field("v3l", &FieldProbe::v3l);
        r.Field("cl", &FieldProbe::cl);
        r.Field("go", &FieldProbe::go);
        r.Field("refs", &FieldProbe::refs);
        r.Field("text", &FieldProbe::text);
        r.Field("texts", &FieldProbe::texts);
        r.Field("click", &FieldProbe::click);
        r.Field("clicks", &FieldProbe::clicks);
    }
};

class Templates : public CoreTest {
protected:
    // The base setup is called explicitly because overriding SetUp replaces it. Without the
    // registration that follows, "FieldProbe" would be reported as an unregistered component type
    // and the probe would be absent from the built objects.
    void SetUp() override {
        CoreTest::SetUp();
        ComponentRegistry::Register<FieldProbe>("FieldProbe");
    }
};

// The tolerance is smaller than one step of an 8-bit channel (1/255 is about 0.0039), so it
// absorbs float rounding while a channel that is off by one still fails.
void ExpectColor(const Color& a, float r, float g, float b, float alpha) {
    EXPECT_NEAR(a.r, r, 1e-3f);
    EXPECT_NEAR(a.g, g, 1e-3f);
    EXPECT_NEAR(a.b, b, 1e-3f);
    EXPECT_NEAR(a.a, alpha, 1e-3f);
}

} // namespace

TEST_F(Templates, EveryFieldKindIsSetFromJson) {
    GameObject* go = InstantiatePath("Tpl/AllFields");
    ASSERT_NE(go, nullptr);
    // front() on an empty list would be undefined, but the streamed message is evaluated only when
    // the check fails, and then the list has at least one entry.
    EXPECT_TRUE(ContentError::reported().empty()) << ContentError::reported().front();
    EXPECT_EQ(go->name(), "AllFields");
    EXPECT_EQ(go->tag(), "Enemy");
    EXPECT_EQ(go->layer(), 9);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));
    // Rotations are compared by the angle between them, not by component: rounding differs with
    // the way a quaternion was made, and q and -q stand for the same rotation.
    EXPECT_NEAR(Quaternion::Angle(go->transform()->localRotation(), Quaternion::Euler(0, 90, 0)), 0, 0.01f);
    EXPECT_EQ(go->transform()->localScale(), Vector3(2, 2, 2));

    auto* p = go->GetComponent<FieldProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->b);
    EXPECT_EQ(p->i, -7);
    EXPECT_FLOAT_EQ(p->f, 2.5f);
    EXPECT_EQ(p->s, "text");
    EXPECT_EQ(p->mode, FieldProbe::Mode::Fast);
    EXPECT_EQ(p->v2, Vector2(1, 2));
    EXPECT_EQ(p->v3, Vector3(1, 2, 3));
    EXPECT_EQ(p->v4, Vector4(1, 2, 3, 4));
    EXPECT_NEAR(Quaternion::Angle(p->q, Quaternion::Euler(0, 0, 90)), 0, 0.01f) << "as a quaternion";
    EXPECT_NEAR(Quaternion::Angle(p->euler, Quaternion::Euler(0, 0, 90)), 0, 0.01f) << "as Euler degrees";
    ExpectColor(p->c, 1, 0, 0, 128.0f / 255.0f);
    ExpectColor(p->c3, 0, 1, 0, 1);
    EXPECT_FLOAT_EQ(p->r.x, 1);
    EXPECT_FLOAT_EQ(p->r.height, 4);
    EXPECT_EQ(p->il, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->fl, (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(p->sl, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->bl, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(p->v2l, (std::vector<Vector2>{{1, 2}, {3, 4}}));
    EXPECT_EQ(p->v3l, (std::vector<Vector3>{{1, 2, 3}}));
    ASSERT_EQ(p->cl.size(), 2u);
    ExpectColor(p->cl[0], 0, 0, 1, 1);
    ExpectColor(p->cl[1], 1, 1, 1, 0.5f);

    GameObject* child = go->transform()->Find("Child")->gameObject();
    EXPECT_EQ(p->go.Get(), child);
    // The size is checked with ASSERT before indexing, since a short list would make the lines
    // below read past its end. The empty middle entry keeps its place, so the list has three
    // entries, not two; texts is checked in the same way.
    ASSERT_EQ(p->refs.size(), 3u);
    EXPECT_EQ(p->refs[0].Get(), p);
    EXPECT_FALSE(p->refs[1]);
    EXPECT_EQ(p->refs[2].Get(), child->transform());
    ASSERT_NE(p->text, nullptr);
    EXPECT_EQ(p->text->text(), "alpha");
    ASSERT_EQ(p->texts.size(), 3u);
    EXPECT_EQ(p->texts[0]->text(), "beta");
    EXPECT_EQ(p->texts[1], nullptr);
    EXPECT_EQ(p->texts[2]->text(), "{\"c\": 1}");
    EXPECT_EQ(p->text, Resources::Load<TextAsset>("Texts/a")) << "assets come from the shared cache";

    // Bindings call the registered methods with their arguments.
    auto* target = child->GetComponent<CoreProbe>();
    // All three bindings run before the target is looked at, so value 5 and label "clicked" are
    // their combined effect on the probe sitting on Child.
    ASSERT_TRUE(p->click.valid());
    EXPECT_TRUE(p->click.Invoke());
    ASSERT_EQ(p->clicks.size(), 2u);
    EXPECT_TRUE(p->clicks[0].Invoke());
    EXPECT_TRUE(p->clicks[1].Invoke());
    EXPECT_EQ(target->value, 5);
    EXPECT_EQ(target->label, "clicked");

    // "enabled": false wakes the component without enabling it.
    EXPECT_EQ(CoreProbe::Events("child"), (std::vector<std::string>{"Awake@0"}));
}

TEST_F(Templates, ReferencesPointIntoTheirOwnCopy) {
    auto tpl = Resources::Load<Template>("Tpl/Refs");
    ASSERT_NE(tpl, nullptr);
    // Both copies are built from one Template object and are alive together, so a reference
    // written back into the template by the first build would show up in the second copy.
    GameObject* a = Instantiate(tpl);
    GameObject* b = Instantiate(tpl, Vector3(5, 0, 0), Quaternion::identity);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(ContentError::reported().empty());
    // The expected objects are looked up afresh inside each copy. A reference that still pointed
    // into the other copy would differ from them in one of the two passes, and the trace text
    // tells which.
    for (GameObject* copy : {a, b}) {
        SCOPED_TRACE(copy == a ? "first copy" : "second copy");
        auto* h = copy->GetComponent<RefHolder>();
        GameObject* label = copy->transform()->Find("Top/Label")->gameObject();
        EXPECT_EQ(h->self.Get(), copy);
        EXPECT_EQ(h->other.Get(), label->GetComponent<CoreProbe>());
        EXPECT_EQ(h->object.Get(), label);
        ASSERT_EQ(h->list.size(), 2u);
        EXPECT_EQ(h->list[0].Get(), h);
        EXPECT_EQ(h->list[1].Get(), label->GetComponent<CoreProbe>());
    }
    EXPECT_EQ(b->transform()->position(), Vector3(5, 0, 0));
    // The first copy going away leaves the second intact.
    DestroyImmediate(a);
    // The references are read again after the first copy is destroyed; they still have to be set,
    // since none of their targets belonged to it.
    auto* h = b->GetComponent<RefHolder>();
    EXPECT_TRUE(h->self && h->other && h->object);
}

TEST_F(Templates, NestedTemplatesTakeOverridesAndKeepTheirOwnReferences) {
    GameObject* outer = InstantiatePath("Tpl/Outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(ContentError::reported().empty()) << ContentError::reported().front();
    // The two nested copies play different parts: Slot carries the overrides, Inner has none and
    // shows what the nested template gives by itself. Each is found by its name as a child of
    // outer, so the name override is checked here as well.
    GameObject* slot = outer->transform()->Find("Slot")->gameObject();
    GameObject* plain = outer->transform()->Find("Inner")->gameObject();
    ASSERT_TRUE(slot && plain);

    // Overrides: name, tag, transform, a merged component field, an extra child.
    EXPECT_EQ(slot->tag(), "Pickup");
    EXPECT_EQ(slot->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(slot->GetComponents<CoreProbe>().size(), 1u) << "an override changes the component, adds none";
    EXPECT_EQ(slot->GetComponent<CoreProbe>()->label, "overridden");
    EXPECT_NE(slot->transform()->Find("Knob"), nullptr);
    EXPECT_NE(slot->transform()->Find("Extra"), nullptr);

    // The outer template reaches into the nested copy by path.
    auto* outerRefs = outer->GetComponent<RefHolder>();
    EXPECT_EQ(outerRefs->object.Get(), slot->transform()->Find("Knob")->gameObject());
    EXPECT_EQ(outerRefs->other.Get(), slot->GetComponent<CoreProbe>());

    // The nested template's own paths start at its own root.
    auto* slotRefs = slot->GetComponent<RefHolder>();
    EXPECT_EQ(slotRefs->self.Get(), slot);
    EXPECT_EQ(slotRefs->object.Get(), slot->transform()->Find("Knob")->gameObject());
    ASSERT_EQ(slotRefs->list.size(), 1u) << "an overridden list replaces the nested one";
    // One component thus mixes two scopes. Its object reference came from the nested template and
    // resolves inside slot, while this list was written in the outer template, so its path starts
    // at the outer root.
    EXPECT_EQ(slotRefs->list[0].Get(), outer->transform());

    auto* plainRefs = plain->GetComponent<RefHolder>();
    EXPECT_EQ(plainRefs->self.Get(), plain);
    ASSERT_EQ(plainRefs->list.size(), 2u);
    EXPECT_EQ(plainRefs->list[0].Get(), plain->transform()->Find("Knob"));
    EXPECT_EQ(plainRefs->list[1].Get(), plain->transform());

    // Bindings: the overridden list has one entry, the plain copy keeps its two.
    auto* slotBinder = slot->GetComponent<Binder>();
    // Each binding must act on the probe of its own copy. Slot's single call brings its value to
    // 5, and Inner's two calls bring its own to 101; bindings sharing one target would spoil these
    // numbers.
    ASSERT_EQ(slotBinder->clicks.size(), 1u);
    EXPECT_TRUE(slotBinder->clicks[0].Invoke());
    EXPECT_EQ(slot->GetComponent<CoreProbe>()->value, 5);
    auto* plainBinder = plain->GetComponent<Binder>();
    ASSERT_EQ(plainBinder->clicks.size(), 2u);
    for (const MethodBinding& m : plainBinder->clicks)
        EXPECT_TRUE(m.Invoke());
    EXPECT_EQ(plain->GetComponent<CoreProbe>()->value, 101);
}

TEST_F(Templates, ATemplateWhoseRootIsAnotherTemplateResolvesItsOwnReferences) {
    // Here the nested template is the root itself, not a child, so paths written in either layer
    // start at the same object. The name comes from the variant, while self is inherited and must
    // point at the built root.
    GameObject* v = InstantiatePath("Tpl/Variant");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(ContentError::reported().empty()) << ContentError::reported().front();
    EXPECT_EQ(v->name(), "Variant");
    auto* h = v->GetComponent<RefHolder>();
    EXPECT_EQ(h->other.Get(), v->GetComponent<CoreProbe>());
    EXPECT_EQ(h->object.Get(), v->transform()->Find("Knob")->gameObject());
    EXPECT_EQ(h->self.Get(), v) << "kept from the nested template";
}

TEST_F(Templates, BadContentIsReportedOnceWithFilePathExpectedAndFound) {
    // One bad file per row: the path to build, the log line it must cause, and a check of what was
    // still built. Apart from the file with the syntax error, which gives null, the damage is
    // limited to the bad part and the rest of the object exists.
    struct Row {
        const char* path;
        const char* line; // the whole log line, or its start where the parser's wording follows
        std::function<void(GameObject*)> check;
    };
    const Row rows[] = {
        {"Tpl/Bad/Syntax", "content error: Tpl/Bad/Syntax.json: syntax error at line 3, column 39",
         [](GameObject* go) { EXPECT_EQ(go, nullptr); }},
        {"Tpl/Bad/UnknownType",
         "content error: Tpl/Bad/UnknownType.json: components[0].type: expected a registered component type, "
         "found "
         "\"NoSuchComponent\"",
         [](GameObject* go) {
             ASSERT_NE(go, nullptr);
             EXPECT_EQ(go->GetComponent<CoreProbe>()->label, "survivor") << "the rest is built";
         }},
        {"Tpl/Bad/WrongType",
         "content error: Tpl/Bad/WrongType.json: components[0].i: expected a whole number, found string "
         "\"seven\"",
         [](GameObject* go) {
             ASSERT_NE(go, nullptr);
             // The field with the string keeps 0 while f, set in the same component, still gets
             // its 1.5: one bad value does not discard its neighbours.
             EXPECT_EQ(go->GetComponent<FieldProbe>()->i, 0) << "keeps its default";
             EXPECT_FLOAT_EQ(go->GetComponent<FieldProbe>()->f, 1.5f);
         }},
        {"Tpl/Bad/BadRef",
         "content error: Tpl/Bad/BadRef.json: components[0].object: expected a reference that resolves "
         "inside the "
         "template, found \"Nowhere/Else\" (no such object)",
         [](GameObject* go) {
             ASSERT_NE(go, nullptr);
             EXPECT_FALSE(go->GetComponent<RefHolder>()->object);
         }},
        {"Tpl/Bad/MissingNested",
         "content error: Tpl/Bad/MissingNested.json: children[0].template: expected an existing template, "
         "found "
         "\"Tpl/DoesNotExist\"",
         [](GameObject* go) {
             ASSERT_NE(go, nullptr);
             EXPECT_NE(go->transform()->Find("Kept"), nullptr);
         }},
        {"Tpl/Bad/BadBinding",
         "content error: Tpl/Bad/BadBinding.json: components[1].click.method: expected a method of "
         "CoreProbe, found "
         "\"NoSuchMethod\"",
         [](GameObject* go) {
             ASSERT_NE(go, nullptr);
             // A binding whose method was not found stays invalid, and invoking it is allowed: it
             // reports false instead of calling something.
             EXPECT_FALSE(go->GetComponent<Binder>()->click.valid());
             EXPECT_FALSE(go->GetComponent<Binder>()->click.Invoke());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // Clearing the log per row lets the count below speak for this file alone. What has
        // already been reported is not reset between the two attempts, and that is the point: the
        // second build of the same file must add no line.
        Debug::ClearLines();
        for (int attempt = 0; attempt < 2; ++attempt)
            row.check(InstantiatePath(row.path));
        const auto lines = Debug::Lines();
        ASSERT_EQ(lines.size(), 1u) << "one line for both attempts; first: "
                                    << (lines.empty() ? "" : lines.front());
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // syntax error row needs it, because the parser's own wording follows the column number.
        EXPECT_EQ(lines.front().rfind(row.line, 0), 0u) << lines.front();
    }
}

// Numbers beyond what a field holds, or beyond any sane content (1e308 would become inf, then NaN
// positions), or beyond the range a field declares because it sizes memory: each one line, and
// the field keeps its default.
TEST_F(Templates, ValuesOutsideWhatAFieldHoldsAreReportedNotWrapped) {
    // fields is a piece of JSON spliced into a component, and says is the message from the field
    // name onward. Where the printed value is long or unimportant, says stops early, as it does
    // for q, il and fl.
    struct Row {
        const char* fields;
        const char* says;
    };
    // The limit is tighter than the type: -2147483648 fits an int yet is refused for lying outside
    // plus or minus 1e9. A fraction such as 2.5 is refused, not rounded. One bad element rejects
    // the whole vector or list, so v3 with 1e308 in the middle stays at its default and il does
    // not keep its leading 1. Four zeros are no rotation at all, since a quaternion of length zero
    // cannot be normalised.
    const Row rows[] = {
        {R"("i": 3000000000)", "i: expected a whole number within \u00b11e9, found number 3000000000"},
        {R"("i": -2147483648)", "i: expected a whole number within \u00b11e9, found number -2147483648"},
        {R"("i": 1e300)", "i: expected a whole number within \u00b11e9, found number 1e+300"},
        {R"("i": 2.5)", "i: expected a whole number within \u00b11e9, found number 2.5"},
        {R"("mode": 300)", "mode: expected a whole number -128..255, found number 300"},
        {R"("count": 2147483647)", "count: expected a whole number 0..100, found number 2147483647"},
        {R"("f": 1e308)", "f: expected a number within \u00b11e9, found number 1e+308"},
        {R"("f": -3.4e39)", "f: expected a number within \u00b11e9, found number -3.4e+39"},
        {R"("v3": [0, 1e308, 0])", "v3: expected [x, y, z], found array [0,1e+308,0]"},
        {R"("q": [0, 0, 0, 0])", "q: expected Euler degrees [x, y, z] or a quaternion"},
        {R"("il": [1, 2147483648])", "il: expected an array of whole numbers within \u00b11e9"},
        {R"("fl": [1, -1e300])", "fl: expected an array of numbers within \u00b11e9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fields);
        // The rows share the name "inline.json" and the count below must be exactly one, so the
        // list of reports is emptied before each of them.
        ContentError::Reset();
        // For the count row the text becomes {"components": [{"type": "FieldProbe", "count":
        // 2147483647}]}. That is well-formed JSON, so a template is expected; the bad value costs
        // the field and not the file.
        auto tpl = Template::Parse(
            std::string(R"({"components": [{"type": "FieldProbe", )") + row.fields + "}]}", "inline.json");
        ASSERT_NE(tpl, nullptr);
        GameObject* go = Instantiate(tpl);
        ASSERT_NE(go, nullptr);
        ASSERT_EQ(ContentError::reported().size(), 1u);
        EXPECT_NE(ContentError::reported().front().find(std::string("components[0].") + row.says),
                  std::string::npos)
            << ContentError::reported().front();
        // The same defaults are checked whichever field the row sets, which also catches a bad
        // value that lands in a different field.
        const FieldProbe* probe = go->GetComponent<FieldProbe>();
        EXPECT_EQ(probe->i, 0);
        EXPECT_EQ(probe->mode, FieldProbe::Mode::Off);
        EXPECT_EQ(probe->count, 0);
        EXPECT_EQ(probe->f, FieldProbe().f);
        EXPECT_TRUE(probe->v3 == Vector3());
        EXPECT_TRUE(probe->il.empty() && probe->fl.empty());
    }
    // A scale or a position out of range on the transform likewise.
    ContentError::Reset();
    GameObject* go = Instantiate(
        Template::Parse(R"({"transform": {"position": [0, 1e308, 0], "scale": 1e300}})", "inline.json"));
    ASSERT_NE(go, nullptr);
    // Position and scale are reported separately, hence two. Their fallbacks differ: position goes
    // back to zero, but scale goes back to one, as a scale of zero would collapse the object.
    EXPECT_EQ(ContentError::reported().size(), 2u);
    EXPECT_TRUE(go->transform()->localPosition() == Vector3::zero);
    EXPECT_TRUE(go->transform()->localScale() == Vector3::one);
}

// Trees nested deeper than any content needs are refused when the file is read, in one line, so
// nothing that walks a tree recursively (building objects, printing a value, copying) can run out
// of stack; an error message prints a few characters of a huge value, not the value.
TEST_F(Templates, DeepNestingIsRefusedAndHugeValuesAreDescribedInAFewCharacters) {
    ContentError::Reset();
    // The brackets are balanced, so the text is valid JSON and depth is the only reason to refuse
    // it. The second text does the same with objects, where each child adds two levels, an array
    // and an object: 30000 rounds make some 60000 levels.
    const std::string deepArray = R"({"components": [{"type": "FieldProbe", "i": )" +
                                  std::string(80000, '[') + std::string(80000, ']') + "}]}";
    EXPECT_EQ(Template::Parse(deepArray, "deep.json"), nullptr);
    std::string deepObjects;
    for (int i = 0; i < 30000; ++i)
        deepObjects += R"({"children": [)";
    deepObjects += "{}";
    for (int i = 0; i < 30000; ++i)
        deepObjects += "]}";
    EXPECT_EQ(Template::Parse(deepObjects, "objects.json"), nullptr);
    ASSERT_EQ(ContentError::reported().size(), 2u);
    EXPECT_EQ(ContentError::reported()[0], "content error: deep.json: nested deeper than 128 levels");

    // Within the bound, a value of a wrong kind is described, not printed whole.
    ContentError::Reset();
    // This stays within the bound: the root object, the components array, the component and the
    // outer array of i make 4 levels, and 60 more brackets make 64 of the allowed 128. Both i and
    // f then hold the wrong kind of value, f with a string of a million characters, so two short
    // lines are expected.
    const std::string wide = R"({"components": [{"type": "FieldProbe", "i": [)" + std::string(60, '[') +
                             std::string(60, ']') + R"(], "f": ")" + std::string(1000000, 'x') + R"("}]})";
    ASSERT_NE(Instantiate(Template::Parse(wide, "wide.json")), nullptr);
    ASSERT_EQ(ContentError::reported().size(), 2u);
    for (const std::string& line : ContentError::reported())
        EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
    // And a tree as deep as the bound builds, its path carried without copies.
    std::string nested = R"({"name": "0")";
    // Children 1 to 59 each add an array and an object, so with the root the text is 1 + 2 * 59 =
    // 119 levels deep, just under 128. Raising the loop limit to 65 would give 129 levels and the
    // file would be refused. The closing loop must run as often as this one to keep the brackets
    // balanced.
    for (int i = 1; i < 60; ++i)
        nested += R"(, "children": [{"name": ")" + std::to_string(i) + "\"";
    for (int i = 1; i < 60; ++i)
        nested += "}]";
    nested += "}";
    ContentError::Reset();
    GameObject* root = Instantiate(Template::Parse(nested, "nested.json"));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(ContentError::reported().empty());
    // The path starts below the root, which is itself named "0", so the first step is "1".
    EXPECT_NE(root->transform()->Find(std::string("1/2/3/4/5")), nullptr);
}

TEST_F(Templates, TextThatIsNoTemplateIsASyntaxErrorNotACrash) {
    for (const char* text : {"", "{", "[1e999]", "{\"a\": -1e400}", "\"\\ud800\"", "nul"}) {
        SCOPED_TRACE(text);
        ContentError::Reset();
        EXPECT_EQ(Template::Parse(text, "inline.json"), nullptr);
        ASSERT_EQ(ContentError::reported().size(), 1u);
        EXPECT_EQ(ContentError::reported().front().rfind("content error: inline.json: syntax error", 0), 0u)
            << ContentError::reported().front();
    }
    // Valid JSON of the wrong shape builds nothing and says why.
    for (const char* text : {"[]", "42", "{\"children\": 3}"}) {
        SCOPED_TRACE(text);
        ContentError::Reset();
        auto tpl = Template::Parse(text, "inline.json");
        // Unlike the texts above, these parse, so a template exists and its shape is the problem.
        // The result of Instantiate is left unchecked; what counts is a single report over both
        // calls.
        ASSERT_NE(tpl, nullptr);
        Instantiate(tpl);
        EXPECT_EQ(ContentError::reported().size(), 1u);
    }
}
