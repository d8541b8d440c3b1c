-- Settings of the TALIX schema that every database starts with.

INSERT INTO SERVER_CLOCK (OFFSET_SEGUNDOS) VALUES (0);

INSERT INTO NLS_PARAMETRO (PARAMETRO, VALOR) VALUES ('NLS_LANGUAGE', 'BRAZILIAN PORTUGUESE');
INSERT INTO NLS_PARAMETRO (PARAMETRO, VALOR) VALUES ('NLS_TERRITORY', 'BRAZIL');
INSERT INTO NLS_PARAMETRO (PARAMETRO, VALOR) VALUES ('NLS_DATE_FORMAT', 'DD/MM/YYYY');
INSERT INTO NLS_PARAMETRO (PARAMETRO, VALOR) VALUES ('NLS_NUMERIC_CHARACTERS', ',.');

-- Application errors carry their own user text; they come first.
INSERT INTO MENSAGEM_ERRO VALUES (10, '%ORA-20___:%', '{detalhe}');

INSERT INTO MENSAGEM_ERRO VALUES (100, '%ORA-00001%', 'Registro já cadastrado: já existe um registro com esta chave.');
INSERT INTO MENSAGEM_ERRO VALUES (100, '%UNIQUE constraint failed%', 'Registro já cadastrado: já existe um registro com esta chave.');
INSERT INTO MENSAGEM_ERRO VALUES (110, '%ORA-01017%', 'Usuário ou senha inválidos. Verifique os dados de acesso ao banco de dados.');
INSERT INTO MENSAGEM_ERRO VALUES (110, '%ORA-28000%', 'Usuário bloqueado. Procure o administrador do sistema.');
INSERT INTO MENSAGEM_ERRO VALUES (112, '%ORA-01979%', 'Não foi possível habilitar o acesso do sistema: senha da role inválida. Procure o administrador do sistema.');
INSERT INTO MENSAGEM_ERRO VALUES (113, '%ORA-01924%', 'O usuário não tem a permissão de acesso do sistema. Procure o administrador do sistema.');
INSERT INTO MENSAGEM_ERRO VALUES (113, '%ORA-01919%', 'O usuário não tem a permissão de acesso do sistema. Procure o administrador do sistema.');
INSERT INTO MENSAGEM_ERRO VALUES (120, '%ORA-00942%', 'Tabela ou visão não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (120, '%no such table%', 'Tabela ou visão não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (121, '%ORA-00904%', 'Coluna ou rotina não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (121, '%no such column%', 'Coluna ou rotina não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (121, '%no such function%', 'Coluna ou rotina não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (130, '%ORA-01400%', 'Campo obrigatório não informado.');
INSERT INTO MENSAGEM_ERRO VALUES (130, '%NOT NULL constraint failed%', 'Campo obrigatório não informado.');
INSERT INTO MENSAGEM_ERRO VALUES (131, '%ORA-02291%', 'Registro relacionado não encontrado.');
INSERT INTO MENSAGEM_ERRO VALUES (131, '%ORA-02292%', 'O registro não pode ser excluído: existem registros que dependem dele.');
INSERT INTO MENSAGEM_ERRO VALUES (131, '%FOREIGN KEY constraint failed%', 'A operação desfaz um relacionamento entre registros.');
INSERT INTO MENSAGEM_ERRO VALUES (132, '%ORA-02290%', 'Valor não permitido para o campo.');
INSERT INTO MENSAGEM_ERRO VALUES (132, '%CHECK constraint failed%', 'Valor não permitido para o campo.');
INSERT INTO MENSAGEM_ERRO VALUES (140, '%ORA-00054%', 'Registro em uso por outro usuário. Tente novamente em instantes.');
INSERT INTO MENSAGEM_ERRO VALUES (140, '%database is locked%', 'Registro em uso por outro usuário. Tente novamente em instantes.');
INSERT INTO MENSAGEM_ERRO VALUES (140, '%database table is locked%', 'Registro em uso por outro usuário. Tente novamente em instantes.');
INSERT INTO MENSAGEM_ERRO VALUES (150, '%ORA-01403%', 'Nenhum registro encontrado.');
INSERT INTO MENSAGEM_ERRO VALUES (151, '%ORA-01722%', 'Número inválido.');
INSERT INTO MENSAGEM_ERRO VALUES (151, '%ORA-06502%', 'Valor inválido: número ou texto fora do formato esperado.');
INSERT INTO MENSAGEM_ERRO VALUES (160, '%ORA-00900%', 'Comando SQL inválido. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (160, '%ORA-00933%', 'Comando SQL inválido. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (160, '%syntax error%', 'Comando SQL inválido. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (170, '%ORA-03113%', 'A comunicação com o servidor de banco de dados foi interrompida. Verifique a conexão e tente novamente.');
INSERT INTO MENSAGEM_ERRO VALUES (170, '%ORA-03114%', 'A comunicação com o servidor de banco de dados foi interrompida. Verifique a conexão e tente novamente.');
INSERT INTO MENSAGEM_ERRO VALUES (170, '%ORA-12154%', 'Não foi possível conectar ao servidor de banco de dados. Verifique a conexão e tente novamente.');
INSERT INTO MENSAGEM_ERRO VALUES (170, '%ORA-12541%', 'Não foi possível conectar ao servidor de banco de dados. Verifique a conexão e tente novamente.');
INSERT INTO MENSAGEM_ERRO VALUES (170, '%unable to open database%', 'Não foi possível conectar ao servidor de banco de dados. Verifique a conexão e tente novamente.');

-- The same errors in PostgreSQL's wording (a deployment on a database server).
INSERT INTO MENSAGEM_ERRO VALUES (100, '%duplicate key value violates unique constraint%', 'Registro já cadastrado: já existe um registro com esta chave.');
INSERT INTO MENSAGEM_ERRO VALUES (110, '%password authentication failed%', 'Usuário ou senha inválidos. Verifique os dados de acesso ao banco de dados.');
INSERT INTO MENSAGEM_ERRO VALUES (120, '%permission denied for table%', 'Tabela ou visão não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (120, '%permission denied for view%', 'Tabela ou visão não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (120, '%permission denied for schema%', 'Tabela ou visão não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (121, '%permission denied for function%', 'Coluna ou rotina não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (120, '%relation "%" does not exist%', 'Tabela ou visão não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (121, '%column "%" does not exist%', 'Coluna ou rotina não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (121, '%function % does not exist%', 'Coluna ou rotina não encontrada no banco de dados. Procure o suporte técnico.');
INSERT INTO MENSAGEM_ERRO VALUES (130, '%violates not-null constraint%', 'Campo obrigatório não informado.');
INSERT INTO MENSAGEM_ERRO VALUES (131, '%insert or update on table%violates foreign key constraint%', 'Registro relacionado não encontrado.');
INSERT INTO MENSAGEM_ERRO VALUES (131, '%update or delete on table%violates foreign key constraint%', 'O registro não pode ser excluído: existem registros que dependem dele.');
INSERT INTO MENSAGEM_ERRO VALUES (132, '%violates check constraint%', 'Valor não permitido para o campo.');
INSERT INTO MENSAGEM_ERRO VALUES (140, '%could not obtain lock%', 'Registro em uso por outro usuário. Tente novamente em instantes.');
INSERT INTO MENSAGEM_ERRO VALUES (140, '%deadlock detected%', 'Registro em uso por outro usuário. Tente novamente em instantes.');
INSERT INTO MENSAGEM_ERRO VALUES (151, '%invalid input syntax for type%', 'Valor inválido: número ou texto fora do formato esperado.');
INSERT INTO MENSAGEM_ERRO VALUES (170, '%could not connect to server%', 'Não foi possível conectar ao servidor de banco de dados. Verifique a conexão e tente novamente.');
INSERT INTO MENSAGEM_ERRO VALUES (170, '%connection refused%', 'Não foi possível conectar ao servidor de banco de dados. Verifique a conexão e tente novamente.');
INSERT INTO MENSAGEM_ERRO VALUES (170, '%server closed the connection unexpectedly%', 'A comunicação com o servidor de banco de dados foi interrompida. Verifique a conexão e tente novamente.');
INSERT INTO MENSAGEM_ERRO VALUES (170, '%terminating connection%', 'A comunicação com o servidor de banco de dados foi interrompida. Verifique a conexão e tente novamente.');
