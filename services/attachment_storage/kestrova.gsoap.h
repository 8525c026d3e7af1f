// The attachment service's messages for soapcpp2: one file list record,
// SOAP-Att-Msg, chained through pNext; the reply of every operation is one
// such record in the service's namespace.
//gsoap nsAtt service name: Kestrova
//gsoap nsAtt service style: document
//gsoap nsAtt service encoding: literal
//gsoap nsAtt service namespace: urn:q8-kestrova:nsAtt.xsd
//gsoap nsAtt schema namespace: urn:q8-kestrova:nsAtt.xsd
//gsoap nsAtt schema elementForm: unqualified

struct SOAP_Att_Msg {
    struct SOAP_Att_Msg *pNext 0;
    char *strFullName 0;
    int iFileSize 1;
    bool bResult 1;
};

struct nsAtt__SOAP_Att_Msg {
    struct SOAP_Att_Msg *pNext 0;
    char *strFullName 0;
    int iFileSize 1;
    bool bResult 1;
};

int nsAtt__SetAttachment(struct SOAP_Att_Msg *pFileList, struct nsAtt__SOAP_Att_Msg &reply);
int nsAtt__GetAttachment(struct SOAP_Att_Msg *pFileList, struct nsAtt__SOAP_Att_Msg &reply);
int nsAtt__DelAttachment(struct SOAP_Att_Msg *pFileList, struct nsAtt__SOAP_Att_Msg &reply);
