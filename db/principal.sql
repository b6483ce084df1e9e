/* Main (company) database: the tables and procedures the backup utility and its shared
   framework use. Run by the set-up and the tests after CREATE DATABASE ... DEFAULT CHARACTER SET
   WIN1252. */

create table CONFIG (
  ID_CF        integer not null,
  NOME_EMPRESA varchar(60),
  SIGLAREP     varchar(10),
  constraint PK_CONFIG primary key (ID_CF)
);

/* The installation's single configuration row. */
insert into CONFIG (ID_CF) values (1);
commit;

/* System parameters: one row per group and name. */
create table PARAM (
  GRUPO_PA varchar(60) not null,
  PARAM_PA varchar(60) not null,
  VALOR_PA varchar(2000),
  constraint PK_PARAM primary key (GRUPO_PA, PARAM_PA)
);

/* Change log, written only through GRAVALOG. */
create generator GEN_LOG_ID;

create table LOG (
  ID_LG      bigint not null,
  CHAVE_LG   varchar(60),
  ARQUIVO_LG varchar(60),
  CAMPO_LG   varchar(100),
  USUARIO_LG varchar(30),
  DATA_LG    timestamp,
  VRANT_LG   varchar(255),
  VRATU_LG   varchar(255),
  constraint PK_LOG primary key (ID_LG)
);
create index IDX_LOG_DATA on LOG (DATA_LG, ID_LG);

set term ^ ;

create trigger LOG_BI0 for LOG active before insert position 0
as
begin
  if (new.ID_LG is null or new.ID_LG = 0) then
    new.ID_LG = gen_id(GEN_LOG_ID, 1);
end^

create procedure GRAVALOG (
  CHAVE   varchar(60),
  ARQ     varchar(60),
  CAMPO   varchar(100),
  USUARIO varchar(30),
  DATA    timestamp,
  VRANT   varchar(255),
  VRATU   varchar(255))
as
begin
  insert into LOG (ID_LG, CHAVE_LG, ARQUIVO_LG, CAMPO_LG, USUARIO_LG, DATA_LG, VRANT_LG, VRATU_LG)
  values (0, :CHAVE, :ARQ, :CAMPO, :USUARIO, :DATA, :VRANT, :VRATU);
end^

/* Purges the oldest LOG rows: at most QTDE_REG_EXCLUSAO of them, taken in the order the archive
   takes them (DATA_LG, then key), and of those only the ones older than DATA_LIMITE. Because the
   walk stops at the first row that is not old enough, it never deletes a row the archive of the
   same count did not take. */
create procedure EXCLUIR_REG_TAB_LOG (
  QTDE_REG_EXCLUSAO integer,
  DATA_LIMITE       timestamp)
as
declare variable DATA timestamp;
begin
  if (QTDE_REG_EXCLUSAO is null or QTDE_REG_EXCLUSAO <= 0 or DATA_LIMITE is null) then
    exit;
  /* A positioned delete: the row under the cursor goes without a second look-up by key. */
  for select first (:QTDE_REG_EXCLUSAO) DATA_LG
      from LOG
      order by DATA_LG, ID_LG
      into :DATA
      as cursor ANTIGOS
  do
  begin
    if (DATA is not null and DATA >= DATA_LIMITE) then
      leave;
    delete from LOG where current of ANTIGOS;
  end
end^

set term ; ^

/* The suite's customers, suppliers and sales representatives, as far as the e-mail composer
   reads them (its address buttons). */
create table CLIENTE (
  COD_CL      integer not null,
  NOME_CL     varchar(150),
  FANTASIA_CL varchar(60),
  EMAIL_CL    varchar(100),
  constraint PK_CLIENTE primary key (COD_CL)
);

create table FORNECEDOR (
  CODIGO integer not null,
  NOME   varchar(100),
  E_MAIL varchar(100),
  constraint PK_FORNECEDOR primary key (CODIGO)
);

create table REPRESENTANTE (
  COD_RE      integer not null,
  NOME_RE     varchar(100),
  FANTASIA_RE varchar(60),
  EMAIL_RE    varchar(100),
  constraint PK_REPRESENTANTE primary key (COD_RE)
);

/* One row per successful backup. */
create generator GEN_LOG_BACKUP_ID;

create table LOG_BACKUP (
  ID_LB      integer not null,
  TIPO_LB    char(1),
  DATA_LB    timestamp,
  USUARIO_LB varchar(30),
  constraint PK_LOG_BACKUP primary key (ID_LB)
);

/* One row per validated backup file. */
create generator GEN_VALIDACAO_BACKUP_ID;

create table VALIDACAO_BACKUP (
  ID_VB              integer not null,
  DATA_BACKUP_VB     timestamp,
  USUARIO_VB         varchar(30),
  DATA_VALIDACAO_VB  timestamp,
  NOME_ARQ_BACKUP_VB blob sub_type text,
  constraint PK_VALIDACAO_BACKUP primary key (ID_VB)
);

/* Report definitions and the stored sort orders of their datasets. */
create generator GEN_REPORTS_ID;

create table REPORTS (
  CODIGO_RP      integer not null,
  DESCRICAO_RP   varchar(255),
  PADRAO_RP      smallint default 0,
  FORMULARIO_RP  varchar(100),
  NOMEARQUIVO_RP varchar(255),
  ARQUIVO_RP     blob sub_type 0,
  ORDEM_RP       varchar(255),
  USUARIO_RP     varchar(50),
  DTALTER_RP     timestamp,
  SISTEMA_RP     integer,
  constraint PK_REPORTS primary key (CODIGO_RP)
);

create generator GEN_REPORTS_ORDENACAO_ID;

create table REPORTS_ORDENACAO (
  ID_RO            integer not null,
  COD_REPORTS_RO   integer not null,
  FRX_USER_NAME_RO varchar(50),
  ORDENACAO_RO     varchar(255),
  constraint PK_REPORTS_ORDENACAO primary key (ID_RO),
  constraint FK_REPORTS_ORDENACAO_REPORTS foreign key (COD_REPORTS_RO)
    references REPORTS (CODIGO_RP) on delete cascade
);

set term ^ ;

/* The program sends 0 for these keys and lets the database number the row. */
create trigger LOG_BACKUP_BI0 for LOG_BACKUP active before insert position 0
as
begin
  if (new.ID_LB is null or new.ID_LB = 0) then
    new.ID_LB = gen_id(GEN_LOG_BACKUP_ID, 1);
end^

create trigger VALIDACAO_BACKUP_BI0 for VALIDACAO_BACKUP active before insert position 0
as
begin
  if (new.ID_VB is null or new.ID_VB = 0) then
    new.ID_VB = gen_id(GEN_VALIDACAO_BACKUP_ID, 1);
end^

create trigger REPORTS_BI0 for REPORTS active before insert position 0
as
begin
  if (new.CODIGO_RP is null or new.CODIGO_RP = 0) then
    new.CODIGO_RP = gen_id(GEN_REPORTS_ID, 1);
end^

create trigger REPORTS_ORDENACAO_BI0 for REPORTS_ORDENACAO active before insert position 0
as
begin
  if (new.ID_RO is null or new.ID_RO = 0) then
    new.ID_RO = gen_id(GEN_REPORTS_ORDENACAO_ID, 1);
end^

set term ; ^
