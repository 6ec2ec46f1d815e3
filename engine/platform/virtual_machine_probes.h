#pragma once

// The two instructions that tell a virtual machine from a real processor. Outside the virtual
// machine the processor refuses each with an exception; GCC has no structured exception blocks,
// so a vectored exception handler, registered only around the probe and acting only on an
// exception raised by the probe's own instruction, steps over that instruction and the probe
// answers false. Every other exception goes on to the handlers it would reach anyway.

// The VMware backdoor: "in" from I/O port 0x5658 with the magic value 0x564D5868 in EAX and
// command 10 (get version) in ECX; true when EBX comes back holding the magic value.
bool VmwareBackdoorAnswers();

// The Virtual PC guest instruction 0F 3F 07 0B: true when it completes.
bool VirtualPcInstructionCompletes();
