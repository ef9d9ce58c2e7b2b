#pragma once
// The estimating module's item list: labour items, materials or outwork
// items, offered for tagging. The caller hands it the table-item selection
// group (543 bytes, by value) saying which kind of item to list; the tagged
// items' ids land in that kind's tag set (labour 7, materials 2, outwork
// 11), and an empty set means no restriction.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/fstring.h"

namespace tv::estimating {

#pragma pack(push, 1)
struct TableItemGroup {
  CString<101> WINDOWTITLE;
  CString<101> WINDOWICON;
  CString<4> TYPE;  // "L", "M" or "O"
  std::int32_t ORDERID = 0;
  std::int32_t SECTIONID = 0;
  std::int32_t CLIENTID = 0;
  std::int32_t OFFICEID = 0;
  std::uint8_t FILTERBYOWNER = 0;
  std::uint8_t GROUPCOMMON = 0;
  std::uint8_t STOCKONLY = 0;
  std::uint8_t STOCKONHAND = 0;
  CString<21> STOCKTYPE;
  std::uint8_t ENABLESTOCKTYPE = 0;
  CString<21> DEPT;
  std::uint8_t ENABLEDEPT = 0;
  CString<51> SUBCATEGORY;
  CString<31> GROUP;
  CString<21> METHOD;
  CString<51> FINISH;
  CString<51> GRADE;
  CString<51> COLOUR;
  std::int32_t WEIGHT = 0;
  std::int32_t SUPPLIERID = 0;
  std::uint8_t SUPPLIERONLY = 0;
  std::uint8_t GLOBALONLY = 0;
  std::uint8_t SECTIONONLY = 0;
  std::uint8_t COSTINGONLY = 0;
  std::uint8_t DELIVERYONLY = 0;
  std::uint8_t ENABLEMATERIAL = 0;
  std::uint8_t ENABLELABOUR = 0;
  std::uint8_t ENABLEOUTWORK = 0;
  std::uint8_t ENABLETAGGING = 0;
};
#pragma pack(pop)

static_assert(offsetof(TableItemGroup, WINDOWICON) == 101);
static_assert(offsetof(TableItemGroup, TYPE) == 202);
static_assert(offsetof(TableItemGroup, ORDERID) == 206);
static_assert(offsetof(TableItemGroup, SECTIONID) == 210);
static_assert(offsetof(TableItemGroup, CLIENTID) == 214);
static_assert(offsetof(TableItemGroup, OFFICEID) == 218);
static_assert(offsetof(TableItemGroup, FILTERBYOWNER) == 222);
static_assert(offsetof(TableItemGroup, GROUPCOMMON) == 223);
static_assert(offsetof(TableItemGroup, STOCKONLY) == 224);
static_assert(offsetof(TableItemGroup, STOCKONHAND) == 225);
static_assert(offsetof(TableItemGroup, STOCKTYPE) == 226);
static_assert(offsetof(TableItemGroup, ENABLESTOCKTYPE) == 247);
static_assert(offsetof(TableItemGroup, DEPT) == 248);
static_assert(offsetof(TableItemGroup, ENABLEDEPT) == 269);
static_assert(offsetof(TableItemGroup, SUBCATEGORY) == 270);
static_assert(offsetof(TableItemGroup, GROUP) == 321);
static_assert(offsetof(TableItemGroup, METHOD) == 352);
static_assert(offsetof(TableItemGroup, FINISH) == 373);
static_assert(offsetof(TableItemGroup, GRADE) == 424);
static_assert(offsetof(TableItemGroup, COLOUR) == 475);
static_assert(offsetof(TableItemGroup, WEIGHT) == 526);
static_assert(offsetof(TableItemGroup, SUPPLIERID) == 530);
static_assert(offsetof(TableItemGroup, SUPPLIERONLY) == 534);
static_assert(offsetof(TableItemGroup, GLOBALONLY) == 535);
static_assert(offsetof(TableItemGroup, SECTIONONLY) == 536);
static_assert(offsetof(TableItemGroup, COSTINGONLY) == 537);
static_assert(offsetof(TableItemGroup, DELIVERYONLY) == 538);
static_assert(offsetof(TableItemGroup, ENABLEMATERIAL) == 539);
static_assert(offsetof(TableItemGroup, ENABLELABOUR) == 540);
static_assert(offsetof(TableItemGroup, ENABLEOUTWORK) == 541);
static_assert(offsetof(TableItemGroup, ENABLETAGGING) == 542);
static_assert(sizeof(TableItemGroup) == 543);

// The values an enquiry gives the group each time its window opens: the
// kind ("L", "M", "O") and the switches every enquiry sets.
TableItemGroup EnquiryTableItems(std::string_view type);

// The group as the 543 bytes passed by value.
std::string TableItemBytes(const TableItemGroup& group);

// Called with GlobalRequest 4; a group of any other length, or of an
// unknown type, lists nothing and answers 2.
void SELECTTABLEITEM(std::string_view group);

// The tag set a type's ids land in; 0 for an unknown type.
std::int32_t TableItemTagSet(std::string_view type);

}  // namespace tv::estimating
