// Creates and destroys each base window (its form resources read and applied, OnCreate
// run) a number of times and prints the median time per window. Target: under 20 ms.
//
//   bench_forms [repetitions]      (default 100; runs offscreen without a display)

#include "C_Consult_Form5.h"
#include "C_Form5.h"
#include "C_Global_Form5.h"

#include "ui/Application.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

double medianMs(std::vector<qint64> nanos)
{
    std::sort(nanos.begin(), nanos.end());
    const size_t n = nanos.size();
    const double middle = n % 2 ? double(nanos[n / 2]) : (nanos[n / 2 - 1] + nanos[n / 2]) / 2.0;
    return middle / 1e6;
}

template<class T>
void measure(const char* name, int repetitions)
{
    auto& app = talix::ui::Application::instance();
    std::vector<qint64> create, destroy;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        T* form = app.createForm<T>();
        create.push_back(timer.nsecsElapsed());
        timer.restart();
        form->free();
        destroy.push_back(timer.nsecsElapsed());
    }
    std::printf("%-18s create median %7.3f ms   max %7.3f ms   destroy median %7.3f ms   (%d runs)\n", name,
                medianMs(create), *std::max_element(create.begin(), create.end()) / 1e6, medianMs(destroy),
                repetitions);
}

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    talix::ui::Application::instance();
    measure<TF_Global_Form5>("TF_Global_Form5", repetitions);
    measure<TF_Single_Form5>("TF_Single_Form5", repetitions);
    measure<TF_Consult_Form5>("TF_Consult_Form5", repetitions);
    talix::ui::Application::shutdown();
    return 0;
}
