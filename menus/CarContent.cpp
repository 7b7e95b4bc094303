#include "menus/CarContent.h"

#include "foundation/GameData.h"
#include "foundation/LocalizedText.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnLocalizedString.h"
#include "foundation/PrefKeys.h"
#include "menus/CarItem.h"
#include "menus/CarUIDot.h"
#include "menus/ContentTables.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace {
// The resting entry sits this far into the strip from where the strip started, which is also the
// point a released drag snaps to (120 of the carousel when the strip starts at -460).
constexpr float kRestOffset = 580;
// Share of the remaining distance covered by each Update: 100 units shrink to 80, then 64, and
// fall below kRestDistance after 14 updates. The number of updates sets the pace, not elapsed
// time.
constexpr float kGlideFactor = 0.2f;
constexpr float kRestDistance = 5;
} // namespace

void CarContent::Reflect(Reflector& r) {
    r.Field("nextButton", &CarContent::nextButton);
    r.Field("preButton", &CarContent::preButton);
    r.Field("isInMove", &CarContent::isInMove);
    r.Field("itemWidth", &CarContent::itemWidth);
    r.Field("positionIndex", &CarContent::positionIndex);
    r.Field("carObjRect", &CarContent::carObjRect);
    r.Field("carUIDot", &CarContent::carUIDot);
    r.Field("playBtnObj", &CarContent::playBtnObj);
    r.Field("unlockStarObj", &CarContent::unlockStarObj);
    r.Field("unlockStarNumber", &CarContent::unlockStarNumber);
    r.Field("itemTemplate", &CarContent::itemTemplate);
    r.Field("carTable", &CarContent::carTable);
    r.Method("NextItem", &CarContent::NextItem);
    r.Method("PreItem", &CarContent::PreItem);
    r.Method("BeginMove", &CarContent::BeginMove);
    r.Method("EndMove", &CarContent::EndMove);
    r.Method("CheckButton", &CarContent::CheckButton);
}

void CarContent::Awake() {
    BuildItems();
}

void CarContent::BuildItems() {
    if (!itemTemplate || !carObjRect)
        return;
    const std::vector<CarEntry> cars = ContentTables::LoadCars(carTable);
    const OrnLocalizedString& strings = OrnLocalizedString::Instance();
    const int gold = PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0);
    for (size_t k = 0; k < cars.size(); ++k) {
        const CarEntry& car = cars[k];
        GameObject* go = Instantiate(itemTemplate, carObjRect->transform());
        if (!go)
            continue;
        go->SetName("Car" + std::to_string(car.carID));
        auto* item = go->GetComponent<CarItem>();
        if (!item)
            continue;
        item->carID = car.carID;
        // Positions count from 1, as the set-up and the dots expect.
        item->positionIndex = static_cast<int>(k) + 1;
        item->isNeedStar = car.isNeedStar;
        item->unlockStar = car.unlockStar;
        item->parameterStrings.clear();
        for (const std::string& key : car.parameterStrings) {
            std::string text = strings.LocalizedString(key);
            // A key without a translation is shown as it stands, so the list keeps its length and
            // order.
            item->parameterStrings.push_back(text.empty() ? key : text);
        }
        if (item->nameText)
            if (auto* name = item->nameText->gameObject()->GetComponent<LocalizedText>()) {
                name->key = car.name;
                name->Refresh();
            }
        // The threshold is compared with the gold-medal total, not with stars, and only for cars
        // flagged as needing it.
        if (item->lockMark)
            item->lockMark->SetActive(car.isNeedStar && gold < car.unlockStar);
        // Entry k at 580 + (k - 1) * itemWidth: set-up and glides then agree.
        if (auto* rt = go->GetComponent<RectTransform>())
            rt->anchoredPosition = {kRestOffset + static_cast<float>(k) * itemWidth, rt->anchoredPosition.y};
    }
    if (carUIDot)
        carUIDot->BuildDots(static_cast<int>(cars.size()));
}

void CarContent::Start() {
    if (!m_ready)
        StartCoroutine(SetUp());
}

Coroutine CarContent::SetUp() {
    // The owner installs its delegates before the end of this frame, and the layout is applied.
    co_await EndOfFrame{};
    // The flag is tested again because set-up may have been done during the wait.
    if (!m_ready)
        SetUpNow();
}

void CarContent::SetUpNow() {
    if (!carObjRect)
        return;
    // Later targets are all measured from originPos, so it must be read before the strip is moved.
    originPos = targetPos = carObjRect->anchoredPosition;
    dicCarItems.clear();
    // The extremes start reversed, so the first entry sets both.
    positionIndexMin = 2147483647;
    positionIndexMax = -2147483647 - 1;
    const int selectedCar = GameData::Instance().battleCar;
    for (CarItem* item : carObjRect->gameObject()->GetComponentsInChildren<CarItem>(true)) {
        if (item->isDestroying())
            continue;
        item->InitData();
        bool replaced = false;
        // When two entries claim the same position, the later one takes the slot.
        for (auto& [pos, ref] : dicCarItems)
            if (pos == item->positionIndex) {
                ref = Ref<CarItem>(item);
                replaced = true;
            }
        if (!replaced)
            dicCarItems.emplace_back(item->positionIndex, Ref<CarItem>(item));
        // If no entry matches the saved car, positionIndex keeps the value it had.
        if (item->carID == selectedCar)
            positionIndex = item->positionIndex;
        positionIndexMin = std::min(positionIndexMin, item->positionIndex);
        positionIndexMax = std::max(positionIndexMax, item->positionIndex);
    }
    // Position 3 shifts the strip left by two widths, which brings an entry built at 580 + 2 *
    // itemWidth to originPos.x + 580, the same resting place GlideTo aims for.
    targetPos.x = originPos.x - itemWidth * static_cast<float>(positionIndex - 1);
    carObjRect->anchoredPosition = targetPos;
    UpdateCarItemPosition();
    m_ready = true;
    // Ending a move that never began reports the first selection to the delegate, the dots and the
    // play button, without the sound that Update plays.
    EndMove();
}

CarItem* CarContent::ItemAt(int position) const {
    for (const auto& [pos, ref] : dicCarItems)
        if (pos == position)
            return ref.Get();
    return nullptr;
}

float CarContent::RestPoint() const {
    return originPos.x + kRestOffset;
}

void CarContent::UpdateCarItemPosition() {
    if (!carObjRect || dicCarItems.empty())
        return;
    // Every entry takes its place in the one lap of the strip centred on what is in view: the
    // resting point, or when a glide starts halfway from the view to where it goes, so both ends
    // of the way are filled on both sides. An entry only jumps where nobody sees it: half a lap off.
    const float lap = itemWidth * static_cast<float>(dicCarItems.size());
    const float strip = carObjRect->anchoredPosition.x;
    const float centre = RestPoint() + (isInMove ? (strip - targetPos.x) * 0.5f : 0.0f);
    for (const auto& [pos, ref] : dicCarItems) {
        CarItem* item = ref.Get();
        if (!item || !item->rectTransform)
            continue;
        Vector2& p = item->rectTransform->anchoredPosition;
        const float offset = p.x + strip - centre;
        p.x -= lap * std::floor((offset + lap * 0.5f) / lap);
    }
}

// Meant for single steps: with positions 1 to 6, 7 becomes 1 and 0 becomes 6.
int CarContent::Wrap(int position) const {
    if (position > positionIndexMax)
        return positionIndexMin;
    if (position < positionIndexMin)
        return positionIndexMax;
    return position;
}

// The entries lie in the lap centred on the view (UpdateCarItemPosition), so the neighbour a step
// goes to is the one beside the view: the short way round, from the last car to the first too.
void CarContent::GlideTo(int position) {
    CarItem* item = ItemAt(position);
    if (!item || !item->rectTransform)
        return;
    positionIndex = position;
    const bool wasMoving = isInMove;
    isInMove = true;
    targetPos.x = originPos.x - item->rectTransform->anchoredPosition.x + kRestOffset;
    UpdateCarItemPosition();
    if (delegateMoveBegin && !wasMoving)
        delegateMoveBegin();
}

void CarContent::Step(int step) {
    if (dicCarItems.empty() || !carObjRect)
        return;
    if (isInMove) {
        // Another press while the strip glides goes on from where it is headed, as far as the
        // entries can stay filled on both sides of the way.
        const float ahead =
            std::fabs(targetPos.x - itemWidth * step - carObjRect->anchoredPosition.x) / itemWidth;
        const float most = std::max(1.0f, std::floor(static_cast<float>(dicCarItems.size()) * 0.5f) - 1);
        if (ahead > most + 0.5f)
            return;
    }
    GlideTo(Wrap(positionIndex + step));
}

void CarContent::NextItem() {
    Step(1);
}

void CarContent::PreItem() {
    Step(-1);
}

void CarContent::DragBegin(const PointerEventData& /*data*/) {}

void CarContent::Drag(const PointerEventData& data) {
    if (isInMove || !carObjRect)
        return;
    // Twice the finger's movement, in the strip's own units.
    targetPos.x += 2 * data.delta.x;
    // Strip and target move together, so the wrap and DragEnd can reckon from targetPos alone.
    carObjRect->anchoredPosition = targetPos;
    UpdateCarItemPosition();
}

void CarContent::DragEnd(const PointerEventData& data) {
    if (isInMove)
        return;
    const float d = data.position.x - data.pressPosition.x;
    const CarItem* nearest = nullptr;
    for (const auto& [pos, ref] : dicCarItems) {
        const CarItem* item = ref.Get();
        if (item && item->rectTransform &&
            std::fabs(item->rectTransform->anchoredPosition.x + targetPos.x - RestPoint()) <
                itemWidth * 0.5f + 5) {
            nearest = item;
            break;
        }
    }
    if (!nearest)
        return;
    int target = nearest->positionIndex;
    if (nearest->positionIndex == positionIndex && std::fabs(d) > 5 && std::fabs(d) < 300)
        target = Wrap(d > 0 ? positionIndex - 1 : positionIndex + 1);
    GlideTo(target);
}

// Leaves the target and the selection alone, so from rest the next Update ends the move again.
void CarContent::BeginMove() {
    isInMove = true;
    if (delegateMoveBegin)
        delegateMoveBegin();
}

void CarContent::Update() {
    if (!carObjRect || !m_ready)
        return;
    if (isInMove) {
        Vector2& pos = carObjRect->anchoredPosition;
        pos = Vector2::LerpUnclamped(pos, targetPos, kGlideFactor);
        if (std::fabs(targetPos.x - pos.x) < kRestDistance) {
            EndMove();
            if (OrnAudioManager* audio = OrnAudioManager::Instance())
                audio->PlayEffect(OrnGameConfig::E_CarUIMoveEnd, 1.0f);
        }
    }
    // The mouse wheel steps through the cars while the pointer is over the carousel.
    const float wheel = Input::mouseScrollDelta();
    if (wheel != 0) {
        const auto* area = gameObject()->GetComponent<RectTransform>();
        const PointerPosition m = Input::mousePosition();
        if (area && area->screenRect().Contains({m.x, m.y})) {
            if (wheel > 0)
                PreItem();
            else
                NextItem();
        }
    }
}

void CarContent::EndMove() {
    isInMove = false;
    if (carObjRect)
        carObjRect->anchoredPosition = targetPos;
    UpdateCarItemPosition();
    CarItem* item = SelectedItem();
    if (item && delegateMoveEnd)
        delegateMoveEnd(item->carID, item->parameterStrings);
    if (carUIDot)
        carUIDot->UpdateDotPosition(positionIndex - 1);
    CheckUnlock();
}

void CarContent::CheckUnlock() {
    const CarItem* item = SelectedItem();
    if (item && item->isNeedStar) {
        if (unlockStarNumber)
            unlockStarNumber->SetText(std::to_string(item->unlockStar));
        // Reaching the threshold is enough: with 10 needed, 9 medals hide the play button and 10
        // show it. Cars that need none skip this test and stay playable.
        if (PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0) < item->unlockStar) {
            if (playBtnObj)
                playBtnObj->SetActive(false);
            if (unlockStarObj)
                unlockStarObj->SetActive(true);
            return;
        }
    }
    if (playBtnObj)
        playBtnObj->SetActive(true);
    if (unlockStarObj)
        unlockStarObj->SetActive(false);
}
