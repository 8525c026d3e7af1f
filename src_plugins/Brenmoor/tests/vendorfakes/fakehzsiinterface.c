/* A stand-in for the medical-insurance library whose initialisation always
   refuses, leaving its reason in the caller's buffer. */
#include <string.h>

__attribute__((visibility("default"))) int INIT(char *buffer)
{
    strcpy(buffer, "医保服务未配置");
    return -1;
}
