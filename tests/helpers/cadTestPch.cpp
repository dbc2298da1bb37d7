// The one unit of velarix_cadtestpch, the library that makes the precompiled
// header of the test programs working against the CAD stand-in (see
// CMakeLists.txt): the header is made for it, and it defines nothing.
