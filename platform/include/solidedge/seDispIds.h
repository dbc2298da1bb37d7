// Dispatch ids of the members of the CAD system's objects that the add-in and
// the stand-in agree on. The members are also reachable by name (the names
// are those given here without regard to case); a name and its id reach the
// same member.
//
// Ids of 1000 and above are members that only the stand-in offers (its own
// controls), or members the add-in reaches only by name.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace solidedge::dispid {

// Members that many objects share.
inline constexpr DISPID Item = 0;        // default member of every collection
inline constexpr DISPID Type = 1000;     // "Type": the object's kind code
inline constexpr DISPID Activate = 1004;  // "Activate"

namespace application {
inline constexpr DISPID ActiveDocument = 2;
inline constexpr DISPID Name = 3;  // the text "Application"
inline constexpr DISPID AddIns = 9;
inline constexpr DISPID DisplayAlerts = 18;
inline constexpr DISPID Documents = 21;
inline constexpr DISPID hWnd = 28;  // main window handle as a 32-bit Long
inline constexpr DISPID Interactive = 29;
inline constexpr DISPID ScreenUpdating = 44;
inline constexpr DISPID StatusBar = 46;
inline constexpr DISPID Windows = 61;
inline constexpr DISPID GeometricVersion = 76;  // of the active document, 0 without one
inline constexpr DISPID CreateCommand = 78;
inline constexpr DISPID StartCommand = 79;
inline constexpr DISPID GetGlobalParameter = 83;  // (Long number, VARIANT* value)
inline constexpr DISPID SetGlobalParameter = 84;  // (Long number, VARIANT value)
inline constexpr DISPID DoIdle = 94;
inline constexpr DISPID Quit = 1001;
inline constexpr DISPID Visible = 1002;
}  // namespace application

namespace documents {
inline constexpr DISPID Item = 0;  // 1-based index, or the name or full name
inline constexpr DISPID Application = 1;
inline constexpr DISPID Add = 2;  // (program id, optional template file)
inline constexpr DISPID Count = 3;
inline constexpr DISPID Open = 6;  // (file name, five optional arguments)
}  // namespace documents

// Part, assembly and draft documents.
namespace document {
inline constexpr DISPID Application = 3;
inline constexpr DISPID Close = 6;  // (optional save changes, optional file name, optional third)
inline constexpr DISPID Name = 9;
inline constexpr DISPID FullName = 18;
inline constexpr DISPID Parent = 22;
inline constexpr DISPID Save = 34;
inline constexpr DISPID SaveAs = 35;  // (file name, eight optional arguments)
inline constexpr DISPID SaveCopyAs = 36;
inline constexpr DISPID PropertySets = 52;
inline constexpr DISPID Status = 57;  // the document state value, a Long
inline constexpr DISPID UnitsOfMeasure = 68;
inline constexpr DISPID GeometricVersion = 1006;
inline constexpr DISPID ReadOnly = 1007;
inline constexpr DISPID Windows = 1005;
}  // namespace document

namespace propertySets {
inline constexpr DISPID Item = 0;  // 1-based index or the set's name
inline constexpr DISPID Count = 1;
inline constexpr DISPID Save = 5;
}  // namespace propertySets

namespace propertySet {
inline constexpr DISPID Item = 0;  // 1-based index or the property's name
inline constexpr DISPID Count = 1;
inline constexpr DISPID Name = 6;
inline constexpr DISPID Add = 8;  // (name, value)
}  // namespace propertySet

namespace property {
inline constexpr DISPID Name = 1;
inline constexpr DISPID Value = 2;
}  // namespace property

namespace unitsOfMeasure {
inline constexpr DISPID Count = 1;
inline constexpr DISPID Item = 7;  // 1-based unit type
}  // namespace unitsOfMeasure

namespace unitOfMeasure {
inline constexpr DISPID Type = 1;
inline constexpr DISPID Value = 2;
}  // namespace unitOfMeasure

namespace windows {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 3;
}  // namespace windows

namespace window {
inline constexpr DISPID View = 4;
inline constexpr DISPID hWnd = 0x4008;  // the frame's window handle as a Long
inline constexpr DISPID Visible = 0x4015;
inline constexpr DISPID WindowState = 0x4018;
inline constexpr DISPID Document = 1010;
inline constexpr DISPID Caption = 1011;
}  // namespace window

namespace view {
inline constexpr DISPID Fit = 6;
inline constexpr DISPID hWnd = 1012;  // the view's window handle as a Long
}  // namespace view

namespace addIns {
inline constexpr DISPID Item = 0;  // 1-based index
inline constexpr DISPID Application = 1;
inline constexpr DISPID Count = 3;
}  // namespace addIns

namespace addIn {
inline constexpr DISPID Application = 1;
inline constexpr DISPID Connect = 2;
inline constexpr DISPID Description = 3;
inline constexpr DISPID GUID = 4;  // class id text, braces, upper case
inline constexpr DISPID GuiVersion = 5;
inline constexpr DISPID ProgID = 6;
inline constexpr DISPID Visible = 8;
}  // namespace addIn

namespace environment {
inline constexpr DISPID Application = 1;
inline constexpr DISPID Name = 5;
inline constexpr DISPID CATID = 6;
}  // namespace environment

namespace commandBarButton {
inline constexpr DISPID Caption = 1011;
inline constexpr DISPID CommandId = 1013;
inline constexpr DISPID Style = 0x10030007;
inline constexpr DISPID SetImageFile = 0x1001001C;  // (icon file path)
}  // namespace commandBarButton

}  // namespace solidedge::dispid
