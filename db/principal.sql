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

/* The reports this program prints and the base template they share; their definitions are
   the files of db/relatorios (format: src/reportengine/FORMATO.md). */
insert into REPORTS (CODIGO_RP, DESCRICAO_RP, PADRAO_RP, FORMULARIO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, ORDEM_RP, USUARIO_RP, DTALTER_RP, SISTEMA_RP)
values (1, 'Relatório base', 0, null, 'RelatorioBase2.fr3',
'<relatorio nome="Relatório base" versao="1">
  <pagina nome="Page1" largura="210" altura="297" margemEsquerda="10" margemDireita="10" margemSuperior="10" margemInferior="10">
    <banda tipo="cabecalhoPagina" nome="PageHeader1" altura="18">
      <texto x="0" y="0" largura="130" altura="6" tamanho="12" negrito="sim">[NOME_EMPRESA || COD_EMPRESA]</texto>
      <texto x="130" y="0" largura="60" altura="5" tamanho="8" alinhamento="direita">Página [PAGINA] de [TOTAL_PAGINAS]</texto>
      <texto x="0" y="7" largura="120" altura="6" tamanho="11">[TITULO_RELATORIO]</texto>
      <texto x="110" y="7" largura="80" altura="5" tamanho="8" alinhamento="direita" formato="data:dd/MM/yyyy HH:mm">Impresso em [DATA_IMPRESSAO]</texto>
      <linha x="0" y="15" largura="190" altura="0" espessura="0.4"/>
    </banda>
    <banda tipo="rodapePagina" nome="PageFooter1" altura="7">
      <linha x="0" y="1" largura="190" altura="0" espessura="0.2"/>
      <texto x="0" y="2" largura="190" altura="4" tamanho="7" cor="#555555">Zelt Backup</texto>
    </banda>
  </pagina>
</relatorio>
',
null, 'ZELT', current_timestamp, 1);
insert into REPORTS (CODIGO_RP, DESCRICAO_RP, PADRAO_RP, FORMULARIO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, ORDEM_RP, USUARIO_RP, DTALTER_RP, SISTEMA_RP)
values (2, 'Histórico de Backups', 1, 'frmBackup', 'HistoricoBackups.fr3',
'<relatorio nome="Histórico de Backups" versao="1" modelo="RelatorioBase2.fr3">
  <dados nome="frxDBDataset1">
    select DATA_LB, TIPO_LB, USUARIO_LB,
      trim(case TIPO_LB when ''P'' then ''Principal'' when ''U'' then ''Usuários'' when ''C'' then ''Catálogo''
        when ''X'' then ''Xml NFe'' when ''A'' then ''Agenda'' else TIPO_LB end) as BANCO,
      lpad(extract(month from DATA_LB), 2, ''0'') || ''/'' || extract(year from DATA_LB) as MES
    from LOG_BACKUP
    order by DATA_LB
  </dados>
  <pagina>
    <banda tipo="cabecalhoDados" nome="Header1" altura="7" repetir="sim">
      <texto x="0" y="1" largura="40" altura="5" negrito="sim">Data</texto>
      <texto x="42" y="1" largura="50" altura="5" negrito="sim">Banco</texto>
      <texto x="94" y="1" largura="16" altura="5" negrito="sim" alinhamento="centro">Tipo</texto>
      <texto x="112" y="1" largura="78" altura="5" negrito="sim">Usuário</texto>
      <linha x="0" y="6.5" largura="190" altura="0"/>
    </banda>
    <banda tipo="cabecalhoGrupo" nome="GroupHeader1" altura="7" condicao="frxDBDataset1.MES" manterJunto="sim" repetir="sim">
      <retangulo x="0" y="0.5" largura="190" altura="6" corFundo="#e8eef6" espessura="0"/>
      <texto x="1" y="1" largura="100" altura="5" negrito="sim">Mês: [frxDBDataset1.MES]</texto>
    </banda>
    <banda tipo="dadosMestre" nome="MasterData1" dados="frxDBDataset1" altura="5">
      <texto x="0" y="0" largura="40" altura="5" formato="data:dd/MM/yyyy HH:mm">[frxDBDataset1.DATA_LB]</texto>
      <texto x="42" y="0" largura="50" altura="5">[frxDBDataset1.BANCO]</texto>
      <texto x="94" y="0" largura="16" altura="5" alinhamento="centro">[frxDBDataset1.TIPO_LB]</texto>
      <texto x="112" y="0" largura="78" altura="5">[frxDBDataset1.USUARIO_LB]</texto>
    </banda>
    <banda tipo="rodapeGrupo" nome="GroupFooter1" altura="8">
      <texto x="112" y="1" largura="78" altura="5" alinhamento="direita" italico="sim">Backups no mês: [COUNT()]</texto>
    </banda>
    <banda tipo="resumo" nome="ReportSummary1" altura="10">
      <linha x="0" y="1" largura="190" altura="0" espessura="0.4"/>
      <texto x="112" y="3" largura="78" altura="5" alinhamento="direita" negrito="sim">Total de backups: [COUNT()]</texto>
    </banda>
  </pagina>
</relatorio>
',
null, 'ZELT', current_timestamp, 1);
insert into REPORTS (CODIGO_RP, DESCRICAO_RP, PADRAO_RP, FORMULARIO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, ORDEM_RP, USUARIO_RP, DTALTER_RP, SISTEMA_RP)
values (3, 'Histórico de Validações', 1, 'frmValidaBkp', 'HistoricoValidacoes.fr3',
'<relatorio nome="Histórico de Validações" versao="1" modelo="RelatorioBase2.fr3">
  <dados nome="frxDBDataset1">
    select v.DATA_VALIDACAO_VB, v.DATA_BACKUP_VB, v.USUARIO_VB,
      cast(v.NOME_ARQ_BACKUP_VB as varchar(1000)) as ARQUIVO, ''Válido'' as RESULTADO,
      (select max(a.DATA_BACKUP_VB) from VALIDACAO_BACKUP a where a.DATA_BACKUP_VB &lt; v.DATA_BACKUP_VB) as ANTERIOR
    from VALIDACAO_BACKUP v
    order by v.DATA_VALIDACAO_VB
  </dados>
  <pagina>
    <banda tipo="cabecalhoDados" nome="Header1" altura="7" repetir="sim">
      <texto x="0" y="1" largura="32" altura="5" negrito="sim">Validado em</texto>
      <texto x="34" y="1" largura="28" altura="5" negrito="sim">Backup de</texto>
      <texto x="64" y="1" largura="84" altura="5" negrito="sim">Arquivo</texto>
      <texto x="150" y="1" largura="16" altura="5" negrito="sim">Resultado</texto>
      <texto x="166" y="1" largura="24" altura="5" negrito="sim" alinhamento="direita">Dias úteis sem</texto>
      <linha x="0" y="6.5" largura="190" altura="0"/>
    </banda>
    <banda tipo="dadosMestre" nome="MasterData1" dados="frxDBDataset1" altura="5">
      <texto x="0" y="0" largura="32" altura="5" formato="data:dd/MM/yyyy HH:mm">[frxDBDataset1.DATA_VALIDACAO_VB]</texto>
      <texto x="34" y="0" largura="28" altura="5" formato="data:dd/MM/yyyy">[frxDBDataset1.DATA_BACKUP_VB]</texto>
      <texto x="64" y="0" largura="84" altura="5" esticar="sim">[frxDBDataset1.ARQUIVO]</texto>
      <texto x="150" y="0" largura="16" altura="5">[frxDBDataset1.RESULTADO]</texto>
      <texto x="166" y="0" largura="24" altura="5" alinhamento="direita">[(function (a, b) { if (!(a instanceof Date) || !(b instanceof Date) || isNaN(a) || isNaN(b)) return ''''; var d = new Date(a.getFullYear(), a.getMonth(), a.getDate()); var f = new Date(b.getFullYear(), b.getMonth(), b.getDate()); var n = 0; for (var i = 0; i &lt; 36600; ++i) { d.setDate(d.getDate() + 1); if (d &gt;= f) break; var w = d.getDay(); if (w != 0 &amp;&amp; w != 6) n++; } return n; })(frxDBDataset1.ANTERIOR, frxDBDataset1.DATA_BACKUP_VB)]</texto>
    </banda>
    <banda tipo="resumo" nome="ReportSummary1" altura="10">
      <linha x="0" y="1" largura="190" altura="0" espessura="0.4"/>
      <texto x="100" y="3" largura="90" altura="5" alinhamento="direita" negrito="sim">Validações: [COUNT()]</texto>
    </banda>
  </pagina>
</relatorio>
',
null, 'ZELT', current_timestamp, 1);
alter sequence GEN_REPORTS_ID restart with 3;
commit;
