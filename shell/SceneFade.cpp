/*
 * Both steps hand the working palette, the full entry range 0 to 255 and the stored palette to the
 * fade helpers, paced by SceneManager.FadeSpeed.
 */
#include "shell/SceneFade.h"

#include "media/graphics/ColorPalette.h"
#include "media/graphics/DDBlitEffects.h"
#include "shell/SceneManager.h"

int32_t SceneFadeInStep()
{
    return DDFadeIn(ColorPaletteWork, 0, 255, 0, 0, 0, SceneManager.FadeSpeed, ColorPalette, 0);
}

int32_t SceneFadeOutStep()
{
    return DDFadeOut(ColorPaletteWork, 0, 255, 0, 0, 0, SceneManager.FadeSpeed, ColorPalette, 0);
}
