#pragma once
// The report window's previewer object: it holds what the previewer is given
// (settings manager, user zoom, translator). Previewing itself goes through
// RPM_REPORTPREVIEW.
namespace tv {

class INIClass;
class TranslatorClass;

class PrintPreviewClass {
 public:
  void SetINIManager(INIClass* ini) { ini_ = ini; }
  INIClass* INIManager() const { return ini_; }
  void AllowUserZoom(bool on) { user_zoom_ = on; }
  bool UserZoom() const { return user_zoom_; }
  void AddTranslator(TranslatorClass* translator) { translator_ = translator; }
  TranslatorClass* Translator() const { return translator_; }

 private:
  INIClass* ini_ = nullptr;
  TranslatorClass* translator_ = nullptr;
  bool user_zoom_ = false;
};

}  // namespace tv
