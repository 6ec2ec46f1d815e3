#include "virtual_machine_probes.h"

#include <windows.h>

#include <cstdint>

// Each probe is a small function of its own, so that the address of the instruction that may
// fault is known (a label) and the handler can resume at the label after it. The names are
// given as assembler names, the same for the 32-bit and the 64-bit build.
//
// qor_vmware_probe: returns EBX after the "in"; on a fault the handler resumes after the "in"
// with EBX left at 0. qor_virtual_pc_probe: returns 1 when the instruction completed; on a fault
// the handler resumes at qor_virtual_pc_probe_refused with EAX 0.
extern "C" {
std::uint32_t QorVmwareProbe() asm("qor_vmware_probe");
extern const char kVmwareInstruction[] asm("qor_vmware_probe_in");
extern const char kVmwareResume[] asm("qor_vmware_probe_after");
std::uint32_t QorVirtualPcProbe() asm("qor_virtual_pc_probe");
extern const char kVirtualPcInstruction[] asm("qor_virtual_pc_probe_instruction");
extern const char kVirtualPcResume[] asm("qor_virtual_pc_probe_refused");
}

// EBX is kept by the caller's convention in both builds: the VMware probe saves its full width.
#if defined(__x86_64__)
#define QOR_PROBE_SAVED "%rbx"
#elif defined(__i386__)
#define QOR_PROBE_SAVED "%ebx"
#else
#error "the virtual machine probes are written for x86 and x64"
#endif

// clang-format off
asm(".text\n"
    ".globl qor_vmware_probe\n"
    ".globl qor_vmware_probe_in\n"
    ".globl qor_vmware_probe_after\n"
    "qor_vmware_probe:\n"
    "    push " QOR_PROBE_SAVED "\n"
    "    movl $0x564D5868, %eax\n"
    "    xorl %ebx, %ebx\n"
    "    movl $10, %ecx\n"
    "    movl $0x5658, %edx\n"
    "qor_vmware_probe_in:\n"
    "    inl %dx, %eax\n"
    "qor_vmware_probe_after:\n"
    "    movl %ebx, %eax\n"
    "    pop " QOR_PROBE_SAVED "\n"
    "    ret\n"
    ".globl qor_virtual_pc_probe\n"
    ".globl qor_virtual_pc_probe_instruction\n"
    ".globl qor_virtual_pc_probe_refused\n"
    "qor_virtual_pc_probe:\n"
    "    xorl %eax, %eax\n"
    "qor_virtual_pc_probe_instruction:\n"
    "    .byte 0x0F, 0x3F, 0x07, 0x0B\n"
    "    movl $1, %eax\n"
    "qor_virtual_pc_probe_refused:\n"
    "    ret\n");
// clang-format on

namespace {

constexpr std::uint32_t kVmwareMagic = 0x564D5868;

// The instruction a handler steps over and where it resumes: set only while a probe runs.
struct ProbeSite {
    const void* instruction;
    const void* resume;
};

// Resumes at the probe's label after a refused instruction, with the probe's result register
// cleared; any other exception (another address, another thread's) is left to its handlers.
LONG CALLBACK StepOverProbe(EXCEPTION_POINTERS* exception, const ProbeSite& site) {
    if (exception->ExceptionRecord->ExceptionAddress != site.instruction) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    CONTEXT* context = exception->ContextRecord;
#if defined(__x86_64__)
    context->Rip = reinterpret_cast<DWORD64>(site.resume);
    context->Rax = 0;
    context->Rbx = 0;
#else
    context->Eip = reinterpret_cast<DWORD>(site.resume);
    context->Eax = 0;
    context->Ebx = 0;
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

LONG CALLBACK VmwareHandler(EXCEPTION_POINTERS* exception) {
    return StepOverProbe(exception, {kVmwareInstruction, kVmwareResume});
}

LONG CALLBACK VirtualPcHandler(EXCEPTION_POINTERS* exception) {
    return StepOverProbe(exception, {kVirtualPcInstruction, kVirtualPcResume});
}

// The handler registered first in the chain while it lives.
class FirstHandler {
  public:
    explicit FirstHandler(PVECTORED_EXCEPTION_HANDLER handler)
        : handle_(AddVectoredExceptionHandler(1, handler)) {}
    FirstHandler(const FirstHandler&) = delete;
    FirstHandler& operator=(const FirstHandler&) = delete;
    ~FirstHandler() {
        if (handle_ != nullptr) RemoveVectoredExceptionHandler(handle_);
    }
    bool Registered() const { return handle_ != nullptr; }

  private:
    void* handle_;
};

}  // namespace

bool VmwareBackdoorAnswers() {
    const FirstHandler handler(VmwareHandler);
    // Without the handler a refused instruction would end the process: answer no instead.
    if (!handler.Registered()) return false;
    return QorVmwareProbe() == kVmwareMagic;
}

bool VirtualPcInstructionCompletes() {
    const FirstHandler handler(VirtualPcHandler);
    if (!handler.Registered()) return false;
    return QorVirtualPcProbe() == 1;
}
