// Loads the shared library the way the suite's other modules do: by path, then each routine by
// its name.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <thread>

#ifndef ZELT_CGCCPF_PATH
#error "ZELT_CGCCPF_PATH must name the tax-id shared library"
#endif

namespace {

using FuncaoDes = char* (*)(char*);
using FuncaoTexto = const char* (*)(const char*);
using FuncaoValido = int (*)(const char*);

// Each test opens the library afresh and closes it in TearDown. RTLD_NOW makes a library with
// unresolved symbols fail right at dlopen. RTLD_LOCAL keeps its symbols off the global scope, so
// every lookup below goes through this one handle.
class CgcCpfExportados : public testing::Test
{
protected:
    void SetUp() override
    {
        m_biblioteca = dlopen(ZELT_CGCCPF_PATH, RTLD_NOW | RTLD_LOCAL);
        // An ASSERT in SetUp ends the test before its body runs, and dlerror() supplies the
        // loader's reason for the failure.
        ASSERT_NE(m_biblioteca, nullptr) << dlerror();
        // These are the plain C names. dlsym yields nullptr for any name the library does not
        // export, and the four ASSERTs below catch that.
        m_des = reinterpret_cast<FuncaoDes>(dlsym(m_biblioteca, "des"));
        m_desFormata = reinterpret_cast<FuncaoTexto>(dlsym(m_biblioteca, "desFormataCGCCPF"));
        m_formata = reinterpret_cast<FuncaoTexto>(dlsym(m_biblioteca, "formataCGCCPF"));
        m_valido = reinterpret_cast<FuncaoValido>(dlsym(m_biblioteca, "CgcCpfValido"));
        ASSERT_NE(m_des, nullptr);
        ASSERT_NE(m_desFormata, nullptr);
        ASSERT_NE(m_formata, nullptr);
        ASSERT_NE(m_valido, nullptr);
    }

    void TearDown() override
    {
        // SetUp may have stopped before dlopen returned a handle, so the handle can still be null
        // here.
        if (m_biblioteca != nullptr) {
            dlclose(m_biblioteca);
        }
    }

    void* m_biblioteca = nullptr;
    FuncaoDes m_des = nullptr;
    FuncaoTexto m_desFormata = nullptr;
    FuncaoTexto m_formata = nullptr;
    FuncaoValido m_valido = nullptr;
};

} // namespace

// des strips the buffer down to its digits in place and returns the same pointer: "123.456-7"
// becomes "1234567". Input without digits, or empty input, leaves an empty string. A null argument
// comes back as null.
TEST_F(CgcCpfExportados, DesReescreveOProprioBuffer)
{
    char buffer[] = "123.456-7";
    EXPECT_EQ(m_des(buffer), buffer);
    EXPECT_STREQ(buffer, "1234567");

    char semDigitos[] = "a.b-c";
    EXPECT_STREQ(m_des(semDigitos), "");
    char vazio[] = "";
    EXPECT_STREQ(m_des(vazio), "");
    EXPECT_EQ(m_des(nullptr), nullptr);
}

// Here a null or empty input gives an empty string, never a null pointer. formataCGCCPF picks its
// mask by digit count: 14 digits take the CNPJ mask, 11 take the CPF mask, and 10 come back
// unchanged.
TEST_F(CgcCpfExportados, RotinasDeTexto)
{
    EXPECT_STREQ(m_desFormata("11.222.333/0001-81"), "11222333000181");
    EXPECT_STREQ(m_formata("11222333000181"), "11.222.333/0001-81");
    EXPECT_STREQ(m_formata("11144477735"), "111.444.777-35");
    EXPECT_STREQ(m_formata("1234567890"), "1234567890");
    // Code page 1252 text: 0xB2 is "²", not a digit.
    EXPECT_STREQ(m_desFormata("1\xB2"
                              "2\xE7"
                              "3"),
                 "123");
    EXPECT_STREQ(m_desFormata(nullptr), "");
    EXPECT_STREQ(m_formata(nullptr), "");
    EXPECT_STREQ(m_formata(""), "");
}

// The result is an int, 1 or 0. Changing only the last check digit (81 to 82) flips it to 0. Eight
// digits, or a null pointer, also give 0.
TEST_F(CgcCpfExportados, Validacao)
{
    EXPECT_EQ(m_valido("111.444.777-35"), 1);
    EXPECT_EQ(m_valido("11.222.333/0001-81"), 1);
    EXPECT_EQ(m_valido("11.222.333/0001-82"), 0);
    EXPECT_EQ(m_valido("12345678"), 0);
    EXPECT_EQ(m_valido(nullptr), 0);
}

// principal is read only after another thread has called formataCGCCPF. So a call on one thread
// does not overwrite the text another thread got back.
TEST_F(CgcCpfExportados, ResultadoValeAteAProximaChamadaDaMesmaThread)
{
    const char* principal = m_formata("11144477735");
    std::string daOutraThread;
    // The text is copied into a std::string before the thread ends, while its pointer is still
    // valid.
    std::thread outra([&] { daOutraThread = m_formata("11222333000181"); });
    outra.join();
    EXPECT_EQ(daOutraThread, "11.222.333/0001-81");
    EXPECT_STREQ(principal, "111.444.777-35");
}

// These are the Itanium-mangled names of the C++ functions taking QString or QByteArray. Each must
// stay unresolvable through the handle.
TEST_F(CgcCpfExportados, SoAsQuatroRotinasSaoExportadas)
{
    // The C++ routines behind them (and the framework's code page conversion) stay inside.
    for (const char* nome :
         {"_Z16desFormataCGCCPFRK7QString", "_Z13formataCGCCPFRK7QString",
          "_Z12CgcCpfValidoRK7QString", "_Z10paraCp1252RK7QString", "_Z8deCp1252RK10QByteArray"}) {
        EXPECT_EQ(dlsym(m_biblioteca, nome), nullptr) << nome;
    }
}
