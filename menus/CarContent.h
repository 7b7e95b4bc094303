#pragma once
// The car carousel: a strip of entries that follows a finger (or the mouse), glides to rest on
// one car, wraps around without end and reports the car it rests on to its owner through two
// delegates. Next and previous (buttons, keys, the wheel) take the short way round and may be
// pressed again while it glides: three quick presses move three cars. Its entries come from the car table
// (cars whose template exists) when itemTemplate is set; otherwise the entries already under the strip are
// used.

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CarItem;
class CarUIDot;
class GameObject;
class Reflector;
class RectTransform;
class Template;
class Text;

class CarContent : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    using DelegateMoveBegin = std::function<void()>;
    using DelegateMoveEnd = std::function<void(int carID, const std::vector<std::string>& carPara)>;

    DelegateMoveBegin delegateMoveBegin;
    DelegateMoveEnd delegateMoveEnd;
    Ref<GameObject> nextButton;
    Ref<GameObject> preButton;
    bool isInMove = false;
    float itemWidth = 700;
    int positionIndex = 1;
    int positionIndexMin = 2147483647;
    int positionIndexMax = -2147483647 - 1;
    Ref<RectTransform> carObjRect;
    Vector2 originPos;
    Vector2 targetPos;
    // Entries by position number, in the order they were added (a later entry with the same
    // number takes the earlier one's place).
    std::vector<std::pair<int, Ref<CarItem>>> dicCarItems;
    Ref<CarUIDot> carUIDot;
    Ref<GameObject> playBtnObj;
    Ref<GameObject> unlockStarObj;
    Ref<Text> unlockStarNumber;

    // Building the entries from the car table.
    std::shared_ptr<Template> itemTemplate;
    std::string carTable = "Content/Cars";

    void Awake() override;
    void Start() override;
    void Update() override;

    void NextItem();
    void PreItem();
    void DragBegin(const PointerEventData& data);
    void Drag(const PointerEventData& data);
    void DragEnd(const PointerEventData& data);
    void BeginMove();
    void EndMove();
    void UpdateCarItemPosition();
    void CheckUnlock();
    void CheckButton() {}

    void OnBeginDrag(PointerEventData& data) override { DragBegin(data); }
    void OnDrag(PointerEventData& data) override { Drag(data); }
    void OnEndDrag(PointerEventData& data) override { DragEnd(data); }

    // The entry at a position number; null when none.
    CarItem* ItemAt(int position) const;
    CarItem* SelectedItem() const { return ItemAt(positionIndex); }
    // Set-up has placed the carousel and reported its first car.
    bool isReady() const { return m_ready; }
    // Runs the set-up now instead of at the end of the first frame (tests, and owners that need
    // the carousel placed at once).
    void SetUpNow();

    static void Reflect(Reflector& r);

private:
    Coroutine SetUp();
    void BuildItems();
    void GlideTo(int position);
    void Step(int step);
    int Wrap(int position) const;
    // Where the resting entry sits in the strip's parent.
    float RestPoint() const;

    bool m_ready = false;
};
