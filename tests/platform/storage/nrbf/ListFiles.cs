// Makes and checks the reference list files of the storage tests with the .NET binary
// formatter (Debian's mono). Not part of the build: run it by hand when the files change.
//
//   mcs -out:Stardrift.exe ListFiles.cs          (the assembly name is "Stardrift")
//   mono Stardrift.exe write DIR                 writes list600.sk, list60.sk, list40.sk, list7.sk,
//                                                list5.sk and list0.sk
//   mcs -out:OtherBuild.exe ListFiles.cs; mono OtherBuild.exe write DIR
//                                                the same lists from another library name
//                                                (kept as other5.sk)
//   mono Stardrift.exe read FILE                 prints one "NumStar BestScore" line per record
//
// "read" fails loudly on anything that is not a List<LevelInfor>. (The formatter refuses to
// write a null graph, so there is no reference file for a serialised null.)
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable]
public class LevelInfor {
  public int NumStar;
  public int BestScore;
  public LevelInfor() { NumStar = -1; BestScore = 0; }
  public LevelInfor(int numStar, int bestScore) { NumStar = numStar; BestScore = bestScore; }
}

public static class ListFiles {
  // The same values as the C++ tests build (see reference_records in the tests).
  static List<LevelInfor> Records(int count) {
    var list = new List<LevelInfor>();
    for (int i = 0; i < count; ++i) {
      int star = (i % 5) - 1;  // -1, 0, 1, 2, 3
      int best = i * 7919 - 100000;
      if (i == 1) best = int.MinValue;
      if (i == 2) best = int.MaxValue;
      list.Add(new LevelInfor(star, best));
    }
    return list;
  }

  static void Write(string path, object value) {
    using (var f = new FileStream(path, FileMode.Create)) new BinaryFormatter().Serialize(f, value);
  }

  public static int Main(string[] args) {
    if (args.Length == 2 && args[0] == "write") {
      Write(Path.Combine(args[1], "list600.sk"), Records(600));
      Write(Path.Combine(args[1], "list60.sk"), Records(60));
      Write(Path.Combine(args[1], "list40.sk"), Records(40));
      Write(Path.Combine(args[1], "list7.sk"), Records(7));
      Write(Path.Combine(args[1], "list5.sk"), Records(5));
      Write(Path.Combine(args[1], "list0.sk"), Records(0));
      return 0;
    }
    if (args.Length == 2 && args[0] == "read") {
      object o;
      using (var f = new FileStream(args[1], FileMode.Open)) o = new BinaryFormatter().Deserialize(f);
      var list = (List<LevelInfor>)o;
      foreach (var r in list) Console.WriteLine(r.NumStar + " " + r.BestScore);
      return 0;
    }
    Console.Error.WriteLine("usage: ListFiles write DIR | read FILE");
    return 2;
  }
}
