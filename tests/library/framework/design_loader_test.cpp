// Loading a stored design into a report shell: the runtime's call protocol,
// the shell stripped to its bands, controls bound through the catalogue,
// image controls given their files, and the special names remembered.
#include "library/framework/design_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/layout.h"
#include "platform/data/database.h"
#include "platform/designer/report_shell.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/report/structure.h"

namespace tv::lib {
namespace {

// The form band is number 4 although it is the outermost, and the tests pass these same numbers in
// ShellBands as form 4, header 1, footer 3 and detail 2. Control 9 sits in the header so that a
// load can be seen to remove it.
constexpr const char* kShell = R"({"kind": "report", "name": "SHELL", "units": "thousandths", "paper": 9,
  "at": [500, 1300, 7000, 9000],
  "controls": [
    {"no": 1, "type": "header", "at": [500, 500, 7000, 700], "controls": [
       {"no": 9, "type": "string", "at": [0, 0, 1000, 200], "text": "left over"}]},
    {"no": 2, "type": "detail", "at": [0, 0, 7000, 250]},
    {"no": 3, "type": "footer", "at": [500, 10500, 7000, 250]},
    {"no": 4, "type": "form", "at": [500, 500, 7000, 10000]}]})";

// Builds a control of fixed size for one band. Detail controls get detail number 1, matching the
// shell's single detail band, and the others get 0.
designer::Control Ctl(int band, int kind, std::string text, std::string use) {
  designer::Control c;
  c.band = band;
  c.detail = band == designer::band::Detail ? 1 : 0;
  c.kind = kind;
  c.width = 1000;
  c.height = 200;
  c.text = std::move(text);
  c.use = std::move(use);
  return c;
}

// Stores one design, "One" of type "Test list", in a fresh database and makes that database
// current for the runtime calls.
class DesignLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("frame_loader_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    data::Status st;
    db_ = data::Database::Open(dir_ / "d.db", data::Database::Mode::Create, st);
    ASSERT_TRUE(db_) << st.message;
    ASSERT_TRUE(designer::EnsureDesignTables(*db_).ok());
    designer::Design d;
    d.type_name = "Test list";
    d.name = "One";
    // One form, two header and five detail controls, and none for the footer. The use names are in
    // mixed case while the tests' catalogue is in capitals, LOC:TabText belongs to both an image
    // and a string, and the last name is in no catalogue.
    d.controls = {
        Ctl(designer::band::Form, designer::kind::String, "Form text", ""),
        Ctl(designer::band::Header, designer::kind::String, "Title", ""),
        Ctl(designer::band::Header, designer::kind::String, "", "glo:number"),
        Ctl(designer::band::Detail, designer::kind::String, "", "LBR:Code"),
        Ctl(designer::band::Detail, designer::kind::Image, "default.png", "Img:File"),
        Ctl(designer::band::Detail, designer::kind::Image, "", "loc:TabText"),  // an image only
        Ctl(designer::band::Detail, designer::kind::String, "", "Loc:TabText"),
        Ctl(designer::band::Detail, designer::kind::String, "", "NOT:InCatalogue"),
    };
    designer::SaveOptions o;
    // The database is new and has no "Test list" yet, so the save has to create the type along
    // with the design.
    o.create_type = true;
    ASSERT_TRUE(designer::SaveDesign(*db_, d, o).ok());
    scope_ = std::make_unique<designer::DatabaseScope>(*db_);
  }
  void TearDown() override {
    // The runtime's run is ended first, then the scope goes, since it refers to the database, and
    // only then the database and its folder.
    designer::RDREPORTEND();
    scope_.reset();
    db_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::unique_ptr<data::Database> db_;
  std::unique_ptr<designer::DatabaseScope> scope_;
};

// Follows one load from start to finish: the calls made, the stripped shell, the bound fields, the
// image queue and the special controls.
TEST_F(DesignLoaderTest, ReadsBandByBandAndBindsByUseName) {
  report::Report report = report::Report::FromJson(kShell);
  designer::ReportShell shell(report);
  DesignFieldQueue fields;
  std::int32_t number = 42;
  CString<21> code;
  CString<101> image_file;
  CString<11> tabtext;
  // The catalogue refers to the local variables themselves. The test relies on this twice: it
  // compares addresses after the load and changes the values later.
  fields.AddCatalogueField(RefOf(number), "GLO:NUMBER");
  fields.AddCatalogueField(RefOf(code), "LBR:CODE");
  fields.AddCatalogueField(RefOf(image_file), "IMG:FILE");
  fields.AddCatalogueField(RefOf(tabtext), "LOC:TABTEXT");
  Queue<DesignImage> images;
  std::int32_t tab_control = 0, prompts_control = 0;
  DesignLoader loader(report, shell, fields, images, ShellBands{4, 1, 3, {2}},
                      {{"LOC:TABTEXT", &tab_control}, {"LOC:TABPROMPTS", &prompts_control}});

  // The type was saved as "Test list", so this start also shows that its name is found whatever
  // the case.
  designer::RDREPORTSTART("test LIST", "One");
  loader.LoadDesign();

  // begin, form 1+1, header 2+1, footer 0+1 (an empty band costs one call), detail 5+1, end.
  EXPECT_EQ(loader.Calls(), 1 + 2 + 3 + 1 + 6 + 1);
  // Control numbers can have gaps, so a number that finds nothing is skipped.
  for (int no = report.FirstControl(); no <= report.LastControl(); ++no) {
    if (const report::Control* c = report.Find(no)) {
      EXPECT_NE(c->text, "left over") << "the shell's own control is gone";
    }
  }
  // The bands keep their numbers even though their old contents are gone.
  for (int band : {1, 2, 3, 4}) EXPECT_NE(report.Find(band), nullptr);

  int bound_number = 0, bound_code = 0, unbound = 0;
  for (int no = report.FirstControl(); no <= report.LastControl(); ++no) {
    const report::Control* c = report.Find(no);
    if (!c || c->IsBand()) continue;
    // Comparing addresses proves that the control is tied to this very variable and not to a field
    // with an equal value.
    if (c->ref.addr == &number) ++bound_number;
    if (c->ref.addr == &code) ++bound_code;
    if (c->use == "NOT:InCatalogue") {
      // A name the catalogue lacks does not drop the control: it stays in the report with its use
      // name and no field behind it.
      EXPECT_FALSE(c->ref.valid());
      ++unbound;
    }
  }
  EXPECT_EQ(bound_number, 1);
  EXPECT_EQ(bound_code, 1);
  EXPECT_EQ(unbound, 1);

  ASSERT_EQ(images.Records(), 2u);
  // Queue records count from 1 and follow the order of the images in the detail band. The names
  // come back in capitals although the design has "Img:File".
  EXPECT_EQ(images.At(1).CTRLFIELD.clipped(), "IMG:FILE");
  EXPECT_EQ(images.At(2).CTRLFIELD.clipped(), "LOC:TABTEXT");
  // The tab-text control is the string of that name, never the image.
  ASSERT_NE(tab_control, 0);
  EXPECT_EQ(report.Find(tab_control)->type, report::ControlType::String);
  // No control of the design uses LOC:TABPROMPTS, so its number stays at the 0 it started with.
  EXPECT_EQ(prompts_control, 0);

  // The file name is set only after the load; binding must read the field when it is called, and
  // its value takes the place of the design's own "default.png".
  image_file = "/images/logo.png";
  tabtext = "";
  loader.BindImageControls();
  EXPECT_EQ(report.Find(images.At(1).CTRLNO)->text, "/images/logo.png");
  image_file = "/images/other.png";
  loader.BindImageControls();  // again at every opening: the field's file now
  EXPECT_EQ(report.Find(images.At(1).CTRLNO)->text, "/images/other.png");
}

TEST_F(DesignLoaderTest, ReloadReplacesThePreviousDesign) {
  report::Report report = report::Report::FromJson(kShell);
  designer::ReportShell shell(report);
  DesignFieldQueue fields;
  Queue<DesignImage> images;
  DesignLoader loader(report, shell, fields, images, ShellBands{4, 1, 3, {2}});
  designer::RDREPORTSTART("Test list", "One");
  loader.LoadDesign();
  int first = 0;
  for (int no = report.FirstControl(); no <= report.LastControl(); ++no)
    if (report.Find(no) && !report.Find(no)->IsBand()) ++first;
  // The image queue belongs to the test, which empties it before loading again.
  images.Free();
  designer::RDREPORTSTART("Test list", "One");  // a switch: started again, no end between
  loader.LoadDesign();
  int second = 0;
  for (int no = report.FirstControl(); no <= report.LastControl(); ++no)
    if (report.Find(no) && !report.Find(no)->IsBand()) ++second;
  // Eight is the number of controls SetUp stored. The shell's old control would make it nine, and
  // a second load added to the first would give sixteen.
  EXPECT_EQ(first, 8);
  EXPECT_EQ(second, 8);
}

}  // namespace
}  // namespace tv::lib
