#include "frontend/settings_panel.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "frontend/tips.hpp"
#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"
#include "services/soundtrack.hpp"
#include "words/game_options.hpp"
#include "words/pref_keys.hpp"

namespace sd {

SettingsPanel::SettingsPanel() {
  operation<&SettingsPanel::VolumeChanged>("VolumeChanged");
  operation<&SettingsPanel::VolumeReleased>("VolumeReleased");
  operation<&SettingsPanel::MusicChanged>("MusicChanged");
  operation<&SettingsPanel::MusicReleased>("MusicReleased");
  operation<&SettingsPanel::ShakeClick>("ShakeClick");
  operation<&SettingsPanel::VibrationClick>("VibrationClick");
  operation<&SettingsPanel::DifficultyRelaxed>("DifficultyRelaxed");
  operation<&SettingsPanel::DifficultyNormal>("DifficultyNormal");
  operation<&SettingsPanel::DifficultyHard>("DifficultyHard");
  operation<&SettingsPanel::TipsReset>("TipsReset");
}

void SettingsPanel::on_activate() {
  const Prefs& prefs = world().service<Prefs>();
  const struct {
    const Ref<ui::Slider>& slider;
    const Ref<ui::Text>& label;
    keys::PrefKey key;
  } volumes[] = {{VolumeSlider, VolumeValue, keys::SfxVolume}, {MusicSlider, MusicValue, keys::MusicVolume}};
  for (const auto& v : volumes) {
    const int percent = keys::read(prefs, v.key);
    if (ui::Slider* s = v.slider.get()) s->set_value_without_notify(static_cast<float>(percent));
    show(v.label, percent);
  }
  show_shake(keys::read(prefs, keys::ScreenShake) != 0);
  show_switch(VibrationSwitch, VibrationValue, keys::read(prefs, keys::Vibration) != 0);
  show_difficulty(difficulty_of_number(keys::read(prefs, keys::Difficulty)));
  if (ui::Text* hint = DifficultyHint.get()) {
    const GameLaunch* launch = world().find_service<GameLaunch>();
    const std::optional<Difficulty> run = launch ? launch->options.difficulty : std::nullopt;
    hint->text = run ? std::string("this run plays ") + difficulty_label(*run) : hint_text;
  }
  show_tips();
}

void SettingsPanel::on_deactivate() {
  store(VolumeSlider, keys::SfxVolume);
  store(MusicSlider, keys::MusicVolume);
  world().service<Soundtrack>().refresh_volume(world());
}

int SettingsPanel::percent_of(const Ref<ui::Slider>& slider, keys::PrefKey key) {
  const ui::Slider* s = slider.get();
  if (!s) return -1;
  return std::clamp(static_cast<int>(std::lround(s->value())), key.min, key.max);
}

void SettingsPanel::store(const Ref<ui::Slider>& slider, keys::PrefKey key) {
  const int percent = percent_of(slider, key);
  if (percent < 0) return;
  Prefs& prefs = world().service<Prefs>();
  // Unchanged values are not written (the store skips them), nor is the default on a fresh store.
  if (prefs.has(key.name) || percent != key.fallback) prefs.set_int(key.name, percent);
}

void SettingsPanel::VolumeChanged() {
  const int percent = percent_of(VolumeSlider, keys::SfxVolume);
  if (percent >= 0) show(VolumeValue, percent);
}

void SettingsPanel::VolumeReleased() {
  store(VolumeSlider, keys::SfxVolume);
  if (ManagerSound* sound = ManagerSound::Ins.get()) sound->PlaySoundButton();
}

void SettingsPanel::MusicChanged() {
  const int percent = percent_of(MusicSlider, keys::MusicVolume);
  if (percent < 0) return;
  show(MusicValue, percent);
  // The music follows the slider as it moves; the setting is stored when it is let go.
  world().service<Soundtrack>().set_volume(static_cast<float>(percent) / static_cast<float>(keys::MusicVolume.max));
}

void SettingsPanel::MusicReleased() {
  store(MusicSlider, keys::MusicVolume);
  if (ManagerSound* sound = ManagerSound::Ins.get()) sound->PlaySoundButton();
}

bool SettingsPanel::flip(keys::PrefKey key) {
  Prefs& prefs = world().service<Prefs>();
  const bool on = keys::read(prefs, key) == 0;  // the switch turns it over
  prefs.set_int(key.name, on ? 1 : 0);
  if (ManagerSound* sound = ManagerSound::Ins.get()) sound->PlaySoundButton();
  return on;
}

void SettingsPanel::ShakeClick() { show_shake(flip(keys::ScreenShake)); }

void SettingsPanel::VibrationClick() { show_switch(VibrationSwitch, VibrationValue, flip(keys::Vibration)); }

void SettingsPanel::DifficultyRelaxed() { choose_difficulty(Difficulty::Relaxed); }
void SettingsPanel::DifficultyNormal() { choose_difficulty(Difficulty::Normal); }
void SettingsPanel::DifficultyHard() { choose_difficulty(Difficulty::Hard); }

void SettingsPanel::choose_difficulty(Difficulty d) {
  world().service<Prefs>().set_int(keys::Difficulty.name, static_cast<int>(d));
  if (ManagerSound* sound = ManagerSound::Ins.get()) sound->PlaySoundButton();
  show_difficulty(d);
}

void SettingsPanel::TipsReset() {
  reset_tips(world().service<Prefs>());
  if (ManagerSound* sound = ManagerSound::Ins.get()) sound->PlaySoundButton();
  show_tips();
}

void SettingsPanel::show_tips() {
  ui::Text* caption = TipsCaption.get();
  if (!caption) return;
  const Prefs& prefs = world().service<Prefs>();
  bool all_unseen = true;
  for (const tips::TipRow& row : tips::kTips) all_unseen = all_unseen && tip_unseen(prefs, row.tip);
  caption->text = all_unseen ? "TIPS WILL SHOW" : "SHOW TIPS AGAIN";
}

void SettingsPanel::show_difficulty(Difficulty d) {
  // The chosen one in its own colours; the others dimmed, a little brighter under the pointer.
  constexpr Color kDimmed{0.58f, 0.62f, 0.74f, 1.f};
  constexpr Color kDimmedHovered{0.78f, 0.8f, 0.88f, 1.f};
  for (std::size_t i = 0; i < DifficultyButtons.size(); ++i) {
    ui::Button* b = DifficultyButtons[i].get();
    if (!b) continue;
    const bool chosen = i == difficulty_index(d);
    b->normal_color = chosen ? Color::white() : kDimmed;
    b->highlighted_color = chosen ? Color::white() : kDimmedHovered;
  }
}

void SettingsPanel::show(const Ref<ui::Text>& label, int percent) {
  if (ui::Text* t = label.get()) t->text = std::to_string(percent) + "%";
}

void SettingsPanel::show_shake(bool on) { show_switch(ShakeSwitch, ShakeValue, on); }

void SettingsPanel::show_switch(const Ref<ui::Button>& button, const Ref<ui::Text>& value, bool on) {
  if (ui::Button* b = button.get())
    if (ui::Image* img = b->entity().get<ui::Image>()) img->sprite = on ? switchOn : switchOff;
  if (ui::Text* t = value.get()) t->text = on ? "ON" : "OFF";
}

}  // namespace sd
