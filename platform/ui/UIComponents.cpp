/*
 * Makes the UI's types known to the engine in one call. Each component class is registered with
 * ComponentRegistry under a string equal to its class name, and then the sprite and animation clip
 * classes install their own loaders. The sequence matters: a base such as Graphic or LayoutGroup
 * has to be registered before a type that names it as its base. No state is kept here.
 */
#include "platform/ui/UIComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/FocusPanel.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PointerBindings.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "platform/ui/UIAnimationClip.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/VerticalLayoutGroup.h"

// The strings are not tied to the classes by the compiler: renaming a class leaves its registered
// name as it was, and a misspelt one still builds.
void RegisterUIComponents() {
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    // Bases before the types that name them.
    ComponentRegistry::Register<Graphic>("Graphic");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Mask>("Mask");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<PointerBindings>("PointerBindings");
    ComponentRegistry::Register<UIAnimation>("UIAnimation");
    ComponentRegistry::Register<FocusPanel>("FocusPanel");
    // Layout containers (docs/ui.md, "Layout").
    ComponentRegistry::Register<LayoutElement>("LayoutElement");
    ComponentRegistry::Register<LayoutCheck>("LayoutCheck");
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
    ComponentRegistry::Register<LayoutGroup>("LayoutGroup"); // the base, before the groups
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    // Sprites and clips are assets, not components, so each class hooks up its own loader instead
    // of going through the registry.
    UISprite::RegisterLoader();
    UIAnimationClip::RegisterLoader();
}
