#include "frontend/home_button.hpp"

#include "platform/app/application.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"
#include "words/scenes.hpp"

namespace sd {

namespace {

void button_sound() {
  if (ManagerSound* s = ManagerSound::Ins.get()) s->PlaySoundButton();
}
}  // namespace

HomeButton::HomeButton() {
  operation<&HomeButton::ActionBtnPlayClick>("ActionBtnPlayClick");
  operation<&HomeButton::ActionBtnELClick>("ActionBtnELClick");
  operation<&HomeButton::ActionBtnRateClick>("ActionBtnRateClick");
  operation<&HomeButton::ActionBtnSoundClick>("ActionBtnSoundClick");
  operation<&HomeButton::ActionBtnSettingClick>("ActionBtnSettingClick");
  operation<&HomeButton::ActionBtnExitClick>("ActionBtnExitClick");
  operation<&HomeButton::ActionBtnQuitClick>("ActionBtnQuitClick");
}

ui::Image* HomeButton::sound_face() const {
  const ui::Button* b = BtnSound.get();
  if (!b) return nullptr;
  // An icon child without an image of its own also falls through to the button's image.
  if (const Entity* icon = b->entity().find_child("Icon"))
    if (ui::Image* img = icon->get<ui::Image>()) return img;
  return b->entity().get<ui::Image>();
}

void HomeButton::start() {
  world().time().time_scale = 1.f;
  const float volume = audio(world()).listener_volume();
  if (ui::Image* face = sound_face()) {
    // Exact comparison is enough for the two values the toggle sets; a volume such as 0.5 keeps
    // the authored sprite.
    if (volume == 1.f)
      face->sprite = soundOn;
    else if (volume == 0.f)
      face->sprite = soundOff;
  }
  // The listeners hold a reference and look it up at each click, so a click does nothing once it
  // yields no object.
  const Ref<HomeButton> self(this);
  if (ui::Button* rate = BtnRate.get())
    rate->on_click.add_listener([self] {
      if (HomeButton* h = self.get()) h->ActionBtnRateClick();
    });
  if (ui::Button* sound = BtnSound.get())
    sound->on_click.add_listener([self] {
      if (HomeButton* h = self.get()) h->ActionBtnSoundClick();
    });
  if (Advertising* ads = world().find_service<Advertising>()) ads->show_banner();
}

void HomeButton::update() {
  const Input* in = world().find_service<Input>();
  if (!in || !in->back_down()) return;
  if (ui::Popup* prompt = quit_prompt.get(); prompt && prompt->shown()) {
    prompt->Hide();
    return;
  }
  if (const Entity* panel = Amthanh.get(); panel && panel->active_in_tree()) {
    ActionBtnExitClick();
    return;
  }
  ActionBtnQuitClick();
}

void HomeButton::ActionBtnPlayClick() {
  // Written before the scene request, so the mode is in place when the next scene reads it.
  world().service<Prefs>().set_int(keys::EL.name, 0);
  button_sound();
  world().load_scene(kMapScene);
}

void HomeButton::ActionBtnELClick() {
  world().service<Prefs>().set_int(keys::EL.name, 1);
  button_sound();
  world().load_scene(kLevelScene);
}

void HomeButton::ActionBtnRateClick() {
  button_sound();
  // Only a phone store has a page to rate the game on: elsewhere the button is hidden, and a
  // call by name opens nothing (never a phone store's page on the desktop).
  if (!Application::has_store()) return;
  Application& app = Application::of(world());
  const std::string page = app.store_page_address();
  if (!page.empty()) app.open_url(page);
}

void HomeButton::ActionBtnSoundClick() {
  button_sound();
  AudioDevice& device = audio(world());
  // The face may be null; the listener is switched all the same.
  ui::Image* face = sound_face();
  if (isVolum) {
    isVolum = false;
    device.set_listener_paused(false);
    device.set_listener_volume(1.f);
    if (face) face->sprite = soundOn;
  } else {
    isVolum = true;
    // Pause and volume change together here and in the branch above, so the listener is either
    // fully on or fully off.
    device.set_listener_paused(true);
    device.set_listener_volume(0.f);
    if (face) face->sprite = soundOff;
  }
}

void HomeButton::ActionBtnSettingClick() {
  if (Entity* panel = Amthanh.get()) panel->set_active(true);
}

void HomeButton::ActionBtnExitClick() {
  if (Entity* panel = Amthanh.get()) panel->set_active(false);
}

void HomeButton::ActionBtnQuitClick() { button_sound(); }

}  // namespace sd
