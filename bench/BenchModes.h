#pragma once
// The modes of ostrel-bench, one source file each. argv[0] is the mode's flag; the rest are
// the mode's own options.

int RunDigestBench(int argc, char** argv);  // --digests
int RunEngineBench(int argc, char** argv);  // --engine
int RunWindowBench(int argc, char** argv);  // --window
int RunLogBench(int argc, char** argv);     // --log
int RunCliBench(int argc, char** argv);       // --cli
int RunSettingsBench(int argc, char** argv);  // --settings
int RunLinesBench(int argc, char** argv);     // --lines
int RunLanesBench(int argc, char** argv);     // --lanes
int RunSlowBench(int argc, char** argv);      // --slow
int RunTableBench(int argc, char** argv);     // --table
