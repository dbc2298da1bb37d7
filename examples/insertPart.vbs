' The action of the catalog button "Insert part": converts the meta file
' source into a Solid Edge document in the folder target through the add-in's
' application object (the script's Application), then places the saved file
' into the active assembly with the add-in's command "PlaceDocument". The
' caller sets source and target before these lines. What it did is recorded
' for the report (test.Record).
Set args = Application.CreateObject("scripting.dictionary")
args.Add "source", source
args.Add "target", target
If Application.ConvertFile(args) <> 1 Then Err.Raise 1000, "Insert part", args.Item("errorMsg")
part = args.Item("targetFile")
test.Record "converted " & part
Set meta = Application.CreateObject("tvntools.metaobjectfactory").Create("PART")
meta.LoadFile source
Set place = Application.GetObject("iface.cadcommandmanager").GetCommand(Nothing, "PlaceDocument")
place.SetParameter "MetaDocument", meta
place.SetParameter "CadDocumentFileName", part
test.Record "PlaceDocument " & place.Execute()
