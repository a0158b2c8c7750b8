#include "frontend/settings_panel.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"

namespace sd {

SettingsPanel::SettingsPanel() {
  operation<&SettingsPanel::VolumeChanged>("VolumeChanged");
  operation<&SettingsPanel::VolumeReleased>("VolumeReleased");
  operation<&SettingsPanel::ShakeClick>("ShakeClick");
}

void SettingsPanel::on_activate() {
  const Prefs& prefs = world().service<Prefs>();
  const int percent = keys::read(prefs, keys::SfxVolume);
  if (ui::Slider* s = VolumeSlider.get()) s->set_value_without_notify(static_cast<float>(percent));
  show_volume(percent);
  show_shake(keys::read(prefs, keys::ScreenShake) != 0);
}

void SettingsPanel::on_deactivate() { store_volume(); }

int SettingsPanel::slider_percent() const {
  const ui::Slider* s = VolumeSlider.get();
  if (!s) return -1;
  return std::clamp(static_cast<int>(std::lround(s->value())), keys::SfxVolume.min, keys::SfxVolume.max);
}

void SettingsPanel::store_volume() {
  const int percent = slider_percent();
  if (percent < 0) return;
  Prefs& prefs = world().service<Prefs>();
  // Unchanged values are not written (the store skips them), nor is the default on a fresh store.
  if (prefs.has(keys::SfxVolume.name) || percent != keys::SfxVolume.fallback)
    prefs.set_int(keys::SfxVolume.name, percent);
}

void SettingsPanel::VolumeChanged() {
  const int percent = slider_percent();
  if (percent >= 0) show_volume(percent);
}

void SettingsPanel::VolumeReleased() {
  store_volume();
  if (ManagerSound* sound = ManagerSound::Ins.get()) sound->PlaySoundButton();
}

void SettingsPanel::ShakeClick() {
  Prefs& prefs = world().service<Prefs>();
  const bool on = keys::read(prefs, keys::ScreenShake) == 0;  // the switch turns it over
  prefs.set_int(keys::ScreenShake.name, on ? 1 : 0);
  if (ManagerSound* sound = ManagerSound::Ins.get()) sound->PlaySoundButton();
  show_shake(on);
}

void SettingsPanel::show_volume(int percent) {
  if (ui::Text* t = VolumeValue.get()) t->text = std::to_string(percent) + "%";
}

void SettingsPanel::show_shake(bool on) {
  if (ui::Button* b = ShakeSwitch.get())
    if (ui::Image* img = b->entity().get<ui::Image>()) img->sprite = on ? switchOn : switchOff;
  if (ui::Text* t = ShakeValue.get()) t->text = on ? "ON" : "OFF";
}

}  // namespace sd
