// The Android native calls, checked call by call through a recording bridge: the intents with
// their action, type and extras, the chooser title, the toast's length and thread, the package
// scan. No Android build is needed.

#include "ServicesFixture.h"

#include "platform/core/Debug.h"
#include "platform/render/Texture2D.h"
#include "platform/services/OsBridge.h"
#include "platform/services/RecordingAndroidBridge.h"
#include "services/PelAndroidNative.h"
#include "services/PelNative.h"
#include "services/ShareImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using Calls = std::vector<std::string>;

// Checks Android calls as lines of text. Objects get numbers in the order they are made, so a line
// such as "#1.startActivity(#6)" shows which object went where; #1 is the activity in all the
// tests here.
class AndroidNativeTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // Both doubles go in before the native instance is fetched, because its first use already
        // calls the bridge for the activity. The desktop double is there to show that nothing
        // reaches it.
        desktop = &RecordingOsBridge::InstallNew();
        bridge = &RecordingAndroidBridge::InstallNew();
        native = PelAndroidNative::Instance();
        ASSERT_NE(native, nullptr);
        // The activity is fetched once, when the bridge class is first used.
        ASSERT_EQ(bridge->calls, (Calls{"com.ghostridge.engine.GamePlayer.currentActivity : Object -> #1"}));
        // Clears the lines but not the numbering, so the first object a test makes is #2.
        bridge->calls.clear();
    }

    // Plain pointers to the installed doubles and the shared instance; the fixture owns none of
    // them.
    RecordingOsBridge* desktop = nullptr;
    RecordingAndroidBridge* bridge = nullptr;
    PelAndroidNative* native = nullptr;
};
} // namespace

TEST_F(AndroidNativeTest, ATextShareIsASendIntentInAChooserAndStoresNoPicture) {
    PelNative::Instance()->NativeShare("Play it!");
    // The intent's setters return objects that get numbers of their own, #3 to #5, but the chooser
    // is given #2, the intent itself. No media store line appears, so no picture was stored.
    EXPECT_EQ(bridge->calls, (Calls{
                                 "new android.content.Intent() -> #2",
                                 "#2.setAction(\"android.intent.action.SEND\") : Object -> #3",
                                 "#2.setType(\"text/plain\") : Object -> #4",
                                 "#2.putExtra(\"android.intent.extra.TEXT\", \"Play it!\") : Object -> #5",
                                 "android.content.Intent.createChooser(#2, \"Share to\") : Object -> #6",
                                 "#1.startActivity(#6) : Void",
                             }));
    EXPECT_TRUE(desktop->calls.empty()) << "the desktop bridge is not asked on Android";
    EXPECT_EQ(PelAndroidNative::Instance(), native) << "one instance for the process";
}

TEST_F(AndroidNativeTest, APictureShareGoesThroughTheMediaStoreFirst) {
    auto texture = std::make_shared<Texture2D>(2, 2);
    texture->SetPixel(0, 0, Color::green);
    const std::vector<unsigned char> png = texture->EncodeToPNG();
    // A missing name falls back to the title "ShareImage", while an empty one is passed on as an
    // empty title.
    for (const auto& [name, title] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "ShareImage"}, {std::string(""), ""}, {std::string("Best run"), "Best run"}}) {
        bridge->calls.clear();
        ShareImage picture{texture, name};
        native->NativeShare("Look!", &picture);
        // Fatal, because the next line reads the first call and would go past the end of an empty
        // list.
        ASSERT_EQ(bridge->calls.size(), 12u);
        // Numbering runs on from one case to the next, so the first number is read from the log
        // and the rest are counted from it. The first case starts at #2, making id(4) "#6"; a case
        // uses ten numbers, so the next starts at #12.
        const int n = std::stoi(bridge->calls[0].substr(bridge->calls[0].find('#') + 1));
        auto id = [n](int k) { return "#" + std::to_string(n + k); };
        const std::string b64 = PelAndroidNative::ToBase64(png.data(), png.size());
        // The bridge logs a string of more than 200 characters by its length alone, so 240
        // characters read "<240 chars>". The expected line has to follow the same rule, whatever
        // size the PNG comes to.
        const std::string shownB64 = b64.size() > 200 ? "<" + std::to_string(b64.size()) + " chars>" : b64;
        // The order is forced by what each step needs: the bytes are decoded, made into a bitmap
        // and inserted, and only the address that comes back can be parsed into the object the
        // stream extra carries.
        EXPECT_EQ(
            bridge->calls,
            (Calls{
                "new android.content.Intent() -> " + id(0),
                "android.util.Base64.decode(\"" + shownB64 + "\", 0) : Object -> " + id(1),
                "android.graphics.BitmapFactory.decodeByteArray(" + id(1) + ", 0, " +
                    std::to_string(png.size()) + ") : Object -> " + id(2),
                "#1.getContentResolver() : Object -> " + id(3),
                "android.provider.MediaStore$Images$Media.insertImage(" + id(3) + ", " + id(2) + ", \"" +
                    title + "\", \"\") : String -> \"" + bridge->insertImageResult + "\"",
                "android.net.Uri.parse(\"" + bridge->insertImageResult + "\") : Object -> " + id(4),
                id(0) + ".setAction(\"android.intent.action.SEND\") : Object -> " + id(5),
                id(0) + ".setType(\"image/*\") : Object -> " + id(6),
                id(0) + ".putExtra(\"android.intent.extra.STREAM\", " + id(4) + ") : Object -> " + id(7),
                id(0) + ".putExtra(\"android.intent.extra.TEXT\", \"Look!\") : Object -> " + id(8),
                "android.content.Intent.createChooser(" + id(0) + ", \"Share to\") : Object -> " + id(9),
                "#1.startActivity(" + id(9) + ") : Void",
            }));
        // A shortened log line would show only the length of the data, so the decoded bytes
        // themselves are compared with the PNG.
        EXPECT_EQ(bridge->lastDecodedBytes, png) << "the bytes arrive whole";
    }
}

TEST_F(AndroidNativeTest, TheToastIsALongOneMadeOnTheUiThread) {
    // Only the message reaches Android; the title and the button text appear in none of the calls
    // below.
    PelNative::Instance()->NativeTip("title", "Signed out", "ok");
    EXPECT_EQ(bridge->calls, (Calls{"runnable -> #2", "#1.runOnUiThread(#2) : Void"}))
        << "the caller does not wait for the toast";
    bridge->calls.clear();
    // Runs the waiting runnable. Until now only its creation and its hand-over were logged; the
    // "[ui]" mark on the lines that follow shows that the toast is made on that thread.
    bridge->RunUiThread();
    // The length is read from the Toast class first, and the value that comes back, 1, is what
    // makeText receives.
    EXPECT_EQ(bridge->calls, (Calls{
                                 "[ui] android.widget.Toast.LENGTH_LONG : Int -> 1",
                                 "[ui] android.widget.Toast.makeText(#1, \"Signed out\", 1) : Object -> #3",
                                 "[ui] #3.show() : Void",
                             }));
}

TEST_F(AndroidNativeTest, TheStoreAppOpensWithAViewIntentOnTheMarketLink) {
    PelNative::Instance()->OpenStore("com.ghostridge.game");
    // The link is made as a Java string object, #2, and parsed into #3. The view action is read
    // from the Intent class, unlike the send action of a share, which is passed as literal text.
    EXPECT_EQ(bridge->calls,
              (Calls{
                  "new java.lang.String(\"market://details?id=com.ghostridge.game\") -> #2",
                  "android.net.Uri.parse(#2) : Object -> #3",
                  "android.content.Intent.ACTION_VIEW : String -> \"android.intent.action.VIEW\"",
                  "new android.content.Intent(\"android.intent.action.VIEW\", #3) -> #4",
                  "#1.startActivity(#4) : Void",
              }));
    bridge->calls.clear();
    // The list is cleared first, so an empty one afterwards shows that this call asked nothing of
    // the bridge.
    PelNative::Instance()->ShowRateInApp();
    EXPECT_TRUE(bridge->calls.empty()) << "no in-app rating on Android";
    EXPECT_TRUE(desktop->calls.empty());
}

TEST_F(AndroidNativeTest, TheInstalledAppTestScansPackagesByExactName) {
    struct Case {
        std::vector<std::string> installed;
        std::string asked;
        bool found;
        // The last two cases fix the matching: "com.A" does not match "com.a" and takes a full
        // scan, and of two equal names the first ends it.
        size_t scanned; // packages read before the answer
    } cases[] = {{{}, "com.a", false, 0},
                 {{"com.a", "com.b"}, "com.b", true, 2},
                 {{"com.a", "com.b"}, "com.A", false, 2},
                 {{"com.b", "com.b"}, "com.b", true, 1}};
    for (const Case& c : cases) {
        bridge->calls.clear();
        bridge->installedPackages = c.installed;
        EXPECT_EQ(PelNative::Instance()->IsAppInstalled(c.asked), c.found) << c.asked;
        // Fatal, because the three checks after it index the list.
        ASSERT_GE(bridge->calls.size(), 3u);
        // The first 25 characters are the call up to its result. The number of the returned object
        // grows from case to case, so it is left out.
        EXPECT_EQ(bridge->calls[0].substr(0, 25), "#1.getPackageManager() : ");
        EXPECT_NE(bridge->calls[1].find(".getInstalledPackages(0) : Object"), std::string::npos);
        EXPECT_NE(bridge->calls[2].find(".size() : Int -> " + std::to_string(c.installed.size())),
                  std::string::npos);
        // Three calls fetch the manager, the list and its size, then two follow for each package
        // read. Finding "com.b" in second place takes 3 + 2 * 2 = 7 calls, in first place 5, and
        // an empty list 3.
        EXPECT_EQ(bridge->calls.size(), 3 + 2 * c.scanned) << "a get and a packageName read per package";
    }
}

TEST(Base64, MatchesTheStandardAlphabetAndPadding) {
    // The lengths cover the three endings: one byte left over gives two '=', two give one, none
    // gives no padding. The bytes 0xff 0xfe split into the six-bit values 63, 63 and 56, hence
    // "//4="; they also show that bytes above 0x7f are not taken as negative.
    struct Case {
        std::string in, out;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe", "//4="}};
    for (const Case& c : cases)
        EXPECT_EQ(
            PelAndroidNative::ToBase64(reinterpret_cast<const unsigned char*>(c.in.data()), c.in.size()),
            c.out);
}
